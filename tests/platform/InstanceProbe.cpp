// A second game process in miniature: checks the single-instance lock and says what happened.
#include "host/sys/MessageBox.h"
#include "platform/Application.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    host::sys::setMessageBoxHook(
        [](const host::sys::BoxRequest& r)
        {
            std::printf("box %s|%s\n", r.title.c_str(), r.text.c_str());
            return host::sys::BoxAnswer::Ok;
        });
    if (!lumen::checkSingleInstance(argv[1], argv[0]))
    {
        std::printf("refused\n");
        return 0;
    }
    std::printf("running\n");
    lumen::closeInstanceMutex();
    return 0;
}
