// A shared library loaded at run time with every function asked of it, or
// not at all: a half-resolved library is never used. A library once loaded
// stays for the life of the process.
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

class DynamicLibrary {
public:
    explicit DynamicLibrary(const char* file) : file(file) {}

    // Names the function that `function` is to point to.
    template <typename Function>
    DynamicLibrary& Resolve(Function& function, const char* name)
    {
        static_assert(std::is_pointer_v<Function> && std::is_function_v<std::remove_pointer_t<Function>>);
        wanted.push_back({name, [&function](void* found) { function = reinterpret_cast<Function>(found); }});
        return *this;
    }

    // Opens the library and resolves every function named; true when all
    // were found. Otherwise every pointer stays null, the library is let go,
    // and `Failures` says why, one line each.
    bool Load();
    const std::vector<std::string>& Failures() const { return failures; }

private:
    struct Wanted {
        const char* name;
        std::function<void(void*)> set;
    };
    const char* file;
    std::vector<Wanted> wanted;
    std::vector<std::string> failures;
};
