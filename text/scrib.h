// The text library's start and end, and its one renderer.
#pragma once

namespace scrib
{

class Renderer;

extern Renderer* mainRenderer;

void init();
void destroy();

} // namespace scrib
