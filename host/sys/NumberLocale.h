// The C locale's rules for the engine's own conversions, whatever locale a script set for the process: printf,
// scanf, strtod and Lua's own number conversions read and write "." decimals only while the calling thread uses
// the C locale.
#pragma once

namespace host::sys
{

// The calling thread uses a locale while one lives, then what it used before.
class ThreadLocale
{
public:
    ~ThreadLocale();
    ThreadLocale(const ThreadLocale&) = delete;
    ThreadLocale& operator=(const ThreadLocale&) = delete;

protected:
    explicit ThreadLocale(void* locale);

private:
    void* previous;
};

// The C locale: the engine's own conversions.
class ClassicLocale : public ThreadLocale
{
public:
    ClassicLocale();
};

// The process's locale (the one setlocale sets): what script code sees.
class ProcessLocale : public ThreadLocale
{
public:
    ProcessLocale();
};

// The calling thread uses the C locale from now on: a thread that runs engine code.
void useClassicLocale();

} // namespace host::sys
