#pragma once
// Where a command of the main window ends: the routine or window of the function that owns it.
// The handlers keep their own checks and questions and hand over to the target through
// RunMenuTarget; tests install a recorder in place of the targets, so that every item's way to
// its target, with its arguments, can be checked without opening the windows behind it.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <functional>
#include <type_traits>

class TMenuTargetRecorder
{
public:
    virtual ~TMenuTargetRecorder() = default;
    // The target `name` was reached with these arguments (as text, in order).
    virtual void Reached(const QString &name, const QStringList &arguments) = 0;
};

// Not owned; nullptr puts the real targets back.
void SetMenuTargetRecorder(TMenuTargetRecorder *recorder);
TMenuTargetRecorder *MenuTargetRecorder();

inline QString MenuTargetArgument(const QString &value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}
inline QString MenuTargetArgument(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString MenuTargetArgument(double value)
{
    return QString::number(value);
}
template<typename T>
requires std::is_integral_v<T> || std::is_enum_v<T> QString MenuTargetArgument(T value)
{
    return QString::number(static_cast<long long>(value));
}

// Calls `target` with `arguments`; with a recorder installed, records the call instead and
// answers a default value.
template<typename F, typename... A>
auto RunMenuTarget(const char *name, F &&target, const A &...arguments)
    -> std::invoke_result_t<F, const A &...>
{
    using Result = std::invoke_result_t<F, const A &...>;
    if (TMenuTargetRecorder *recorder = MenuTargetRecorder()) {
        recorder->Reached(QLatin1String(name), QStringList {MenuTargetArgument(arguments)...});
        if constexpr (!std::is_void_v<Result>)
            return Result {};
        else
            return;
    }
    return std::invoke(std::forward<F>(target), arguments...);
}
