#pragma once
// Properties of a window's controls kept in a settings file, one key per property named
// "Component.Property", each valued by the name of the property's value ("True", "dsStretch").

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace pixmerge {

class TProfileFile;

struct TStoredProperty {
    QString key;                   // e.g. "lmd_chkShrinkToFit.Checked"
    QStringList values;            // the names of the property's values, e.g. {"False", "True"}
    std::function<int()> get;      // the index of the current value
    std::function<void(int)> set;  // takes the index of a value
};

class TComponentState {
public:
    TComponentState(const QString& file, const QString& section, std::vector<TStoredProperty> properties);

    // Writes one key per property, in list order; throws EWriteError when the file cannot be written.
    void Save() const;
    // Writes the keys into settings, this keeper's file as read, for the caller to save.
    void WriteTo(TProfileFile& settings) const;

    // Sets each property, in list order, whose key names one of its values (in any letter case, blanks
    // around it ignored); other texts and any error while reading or setting leave the property as it
    // was. Raises OnRestoreState afterwards.
    void Restore();
    // The same from settings, this keeper's file as read.
    void RestoreFrom(const TProfileFile& settings);

    std::function<void()> OnRestoreState;

private:
    QString file_;
    QString section_;
    std::vector<TStoredProperty> properties_;
};

}  // namespace pixmerge
