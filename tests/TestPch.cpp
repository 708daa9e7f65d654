// Compiles the suites' precompiled header (see CMakeLists.txt); it has no code of its own.
