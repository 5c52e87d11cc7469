#pragma once
// An environment variable of this process, and so of every program it starts, set for as long as
// the object lives; its earlier value (or its absence) comes back when the object goes.
#include <windows.h>

#include <optional>
#include <string>

namespace Ravenquill::Testing {

class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name), earlier_(Read(name)) {
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_, earlier_ ? earlier_->c_str() : nullptr); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    static std::optional<std::wstring> Read(const wchar_t* name) {
        const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
        if (size == 0) return std::nullopt;
        std::wstring value(size, L'\0');
        const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
        if (length == 0 || length >= size) return std::nullopt;
        value.resize(length);
        return value;
    }

    const wchar_t* name_;
    std::optional<std::wstring> earlier_;
};

}  // namespace Ravenquill::Testing
