/*
 * Opens a shared library and looks up the functions asked for in two passes, so that the caller's
 * pointers are written only once every lookup has succeeded.
 */
#include "platform/sound/dynamic_library.h"

#include <dlfcn.h>

bool DynamicLibrary::Load()
{
    failures.clear();
    void* handle = dlopen(file, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        failures.push_back(why ? why : std::string(file) + ": cannot be loaded");
        return false;
    }
    std::vector<void*> found;
    found.reserve(wanted.size());
    for (const Wanted& function : wanted) {
        found.push_back(dlsym(handle, function.name));
        if (!found.back())
            failures.push_back(std::string(file) + " lacks " + function.name);
    }
    if (!failures.empty()) {
        dlclose(handle);
        return false;
    }
    for (std::size_t i = 0; i < wanted.size(); ++i)
        wanted[i].set(found[i]);
    // The handle is not closed, since the pointers lead into the library.
    return true;
}
