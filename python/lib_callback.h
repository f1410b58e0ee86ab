// One function of a ZEPT library bound at run time: the member loads the library by path, looks the
// export up by name and keeps both. The ZeptLibCallback0 .. ZeptLibCallback5 names say how many
// arguments the bound C function takes.
#ifndef ZEPT_PY_LIB_CALLBACK_H
#define ZEPT_PY_LIB_CALLBACK_H

#include <dlfcn.h>

#include <string>

namespace zept_py {

// What every bound member has, whatever its function type: the export name, the path it was
// loaded from and whether the export was found.
class ZeptLibCallbackBase {
public:
    // Loads `path` and looks `name` up. An empty path or a null name loads nothing (dlopen of an
    // empty name would hand back the main program). Never reports: a failure leaves the member
    // unbound.
    ZeptLibCallbackBase(const std::string& path, const char* name) : name_(name), path_(path) {
        if (name == nullptr || path.empty()) return;
        library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library_ != nullptr) function_ = dlsym(library_, name);
    }
    // A member that is declared and never bound.
    ZeptLibCallbackBase() = default;
    ZeptLibCallbackBase(const ZeptLibCallbackBase&) = delete;
    ZeptLibCallbackBase& operator=(const ZeptLibCallbackBase&) = delete;
    // Releases this member's load of the library.
    virtual ~ZeptLibCallbackBase() {
        if (library_ != nullptr) dlclose(library_);
    }

    bool bound() const { return function_ != nullptr; }
    // The handle of this member's load of the library (the same for every load of one file while
    // it stays loaded); null when loading failed or nothing was loaded.
    const void* handle() const { return library_; }
    // The export name; null for a member that is never bound.
    const char* name() const { return name_; }
    const std::string& path() const { return path_; }

protected:
    void* function_ = nullptr;

private:
    const char* name_ = nullptr;
    std::string path_;
    void* library_ = nullptr;
};

template <class R, class... A>
class ZeptLibCallback : public ZeptLibCallbackBase {
public:
    using ZeptLibCallbackBase::ZeptLibCallbackBase;
    using Function = R (*)(A...);
    // Calls the bound function and returns its result unchanged. The caller has checked bound().
    R operator()(A... args) const { return reinterpret_cast<Function>(function_)(args...); }
};

template <class R>
using ZeptLibCallback0 = ZeptLibCallback<R>;
template <class R, class A1>
using ZeptLibCallback1 = ZeptLibCallback<R, A1>;
template <class R, class A1, class A2>
using ZeptLibCallback2 = ZeptLibCallback<R, A1, A2>;
template <class R, class A1, class A2, class A3>
using ZeptLibCallback3 = ZeptLibCallback<R, A1, A2, A3>;
template <class R, class A1, class A2, class A3, class A4>
using ZeptLibCallback4 = ZeptLibCallback<R, A1, A2, A3, A4>;
template <class R, class A1, class A2, class A3, class A4, class A5>
using ZeptLibCallback5 = ZeptLibCallback<R, A1, A2, A3, A4, A5>;

}  // namespace zept_py

#endif  // ZEPT_PY_LIB_CALLBACK_H
