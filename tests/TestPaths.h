// Where the tests find the repository's files and the build's programs. The paths are compiled into one source the
// build writes (TestPaths.cpp in the build folder), not into every test through its flags: a test's object then is
// the same in every clone, and the compiler cache shares it between clones.
#pragma once

#include <string>

namespace testpaths
{

extern const char* const tests;             // the tests folder
extern const char* const data;              // tests/data: files from elsewhere, with their licences
extern const char* const sampleGame;        // games/sample
extern const char* const tutorialGame;      // games/tutorial
extern const char* const luaReference;      // docs/lua-api.md
extern const char* const match3Reference;   // docs/match3.md
extern const char* const particleFormat;    // docs/particles.md
extern const char* const tutorialFireflies; // the tutorial's fireflies, the particle format's worked example
extern const char* const testArtefacts;     // test-artefacts in the build folder: what a test keeps for a person
extern const char* const game;              // the game executable
extern const char* const instanceProbe;     // the program holding the single-instance lock
// The library that keeps the GL driver loaded until the leak check, empty where leaks are not checked.
extern const char* const keepLibrariesLoaded;

#ifdef TARN_TEST_SUITE
// The fixtures folder of the suite being compiled: TARN_TEST_SUITE names the suite's folder under tests.
inline std::string fixtures()
{
    return std::string(tests) + "/" TARN_TEST_SUITE "/fixtures";
}
#endif

} // namespace testpaths
