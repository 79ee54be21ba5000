// The failure paths of the C++ runtime, for the shipped programs only.
//
// They are built without exceptions, yet the standard library's allocation
// functions and its prebuilt error paths (a std::string built from a null
// pointer, an empty std::function called) throw. Linking those brings the
// exception runtime, the unwinder, the demangler that prints an uncaught
// exception's name and the threads runtime they lock with: about 200 KiB for
// failures the programs never recover from. Here each of them ends the
// process, which is what an exception that nobody catches does anyway.
//
// Linked into the shipped programs alone (not into the tests, which keep the
// library's own versions), so that the linker never needs the library's.
#include <cstdarg>
#include <cstdlib>
#include <new>

namespace {

[[noreturn]] void Fail() { std::abort(); }

void* Allocate(std::size_t size) noexcept { return std::malloc(size ? size : 1); }

}  // namespace

void* operator new(std::size_t size) {
    if (void* block = Allocate(size)) return block;
    Fail();
}
void* operator new[](std::size_t size) {
    if (void* block = Allocate(size)) return block;
    Fail();
}
// The library's nothrow forms call the throwing ones and catch: without
// exceptions they would end the process instead of answering null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }

void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

// The points where the standard library's inline code raises its
// exceptions (declared in its <bits/functexcept.h>).
namespace std {
void __throw_bad_exception() { Fail(); }
void __throw_bad_alloc() { Fail(); }
void __throw_bad_array_new_length() { Fail(); }
void __throw_bad_cast() { Fail(); }
void __throw_bad_typeid() { Fail(); }
void __throw_logic_error(const char*) { Fail(); }
void __throw_domain_error(const char*) { Fail(); }
void __throw_invalid_argument(const char*) { Fail(); }
void __throw_length_error(const char*) { Fail(); }
void __throw_out_of_range(const char*) { Fail(); }
void __throw_out_of_range_fmt(const char*, ...) { Fail(); }
void __throw_runtime_error(const char*) { Fail(); }
void __throw_range_error(const char*) { Fail(); }
void __throw_overflow_error(const char*) { Fail(); }
void __throw_underflow_error(const char*) { Fail(); }
void __throw_bad_function_call() { Fail(); }
}  // namespace std
