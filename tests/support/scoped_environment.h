/*
 * Each Set or Unset first records the variable's earlier value, or that it was unset, and then
 * changes it; the destructor replays those records newest first, so a variable changed twice in
 * one test ends with the value it had before the first change.
 */
#pragma once
// Environment variables changed for one test and put back as they were.

#include <QByteArray>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

namespace pixmerge::test {

class TScopedEnvironment {
public:
    TScopedEnvironment() = default;
    TScopedEnvironment(const TScopedEnvironment&) = delete;
    TScopedEnvironment& operator=(const TScopedEnvironment&) = delete;
    ~TScopedEnvironment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            it->second ? qputenv(it->first, *it->second) : qunsetenv(it->first);
    }

    void Set(const char* name, const QByteArray& value) {
        Save(name);
        qputenv(name, value);
    }
    void Unset(const char* name) {
        Save(name);
        qunsetenv(name);
    }

private:
    void Save(const char* name) {
        saved_.emplace_back(name,
                            qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    }

    // Only the name pointer is kept, so each name passed in must outlive this object.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> saved_;
};

}  // namespace pixmerge::test
