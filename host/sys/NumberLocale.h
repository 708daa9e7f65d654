// The C locale's rules for the engine's own conversions, whatever locale a script set for the process: printf,
// scanf, strtod and Lua's own number conversions read and write "." decimals only while the calling thread uses
// the C locale.
#pragma once

namespace host::sys
{

// The calling thread uses the C locale while one lives, then what it used before.
class ClassicLocale
{
public:
    ClassicLocale();
    ~ClassicLocale();
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    void* previous;
};

// The calling thread uses the process's locale (the one setlocale sets: what script code sees) while one lives,
// then what it used before.
class ProcessLocale
{
public:
    ProcessLocale();
    ~ProcessLocale();
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;

private:
    void* previous;
};

// The calling thread uses the C locale from now on: a thread that runs engine code.
void useClassicLocale();

} // namespace host::sys
