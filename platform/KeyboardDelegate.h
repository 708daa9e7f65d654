// lumen::KeyboardDelegate: receives virtual key codes and typed characters.
#pragma once

namespace lumen
{

class KeyboardDelegate
{
public:
    virtual ~KeyboardDelegate();
    virtual void onKeyDown(int keyCode);
    virtual void onKeyUp(int keyCode);
    // A UTF-16 unit; never a control character or a private-use character (the window filters them).
    virtual void onChar(unsigned int charCode);
};

} // namespace lumen
