// What every harness body shares: a quiet log and a file for readers that only take resource names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tarn::fuzz
{

// Silences the log (reader failures are expected by the thousand) once per process.
void quietLog();

// Writes the bytes to a file of this process under the temporary folder and returns its full path; the
// name may hold folders, which are made.
std::string writeInput(const std::uint8_t* data, std::size_t size, const std::string& name);

} // namespace tarn::fuzz

// The body each harness defines; libFuzzer calls it, and so does the corpus replay of the tests.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
