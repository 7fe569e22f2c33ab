// TReg: the base of every settings section. A section is made through
// TQGTRegFactory for one task, used and freed at once; it owns the
// TQGTRegistry of its key, RegKey + "\" + its section name unless the section
// points it elsewhere.
#pragma once

#include "uQGTRegistry.h"

#include <QString>
#include <memory>

class TReg {
public:
    virtual ~TReg();
    TReg(const TReg &) = delete;
    TReg &operator=(const TReg &) = delete;

    QString ClassName() const { return m_className; }
    // The class name without a leading "TReg": TRegOptions gives "Options".
    virtual QString SectionName() const;
    static QString SectionNameOf(const QString &className);

    TQGTRegistry &GetRegistry() { return *Registry; }

protected:
    // `className` is the C++ class name of the section being made.
    explicit TReg(const char *className);

    std::unique_ptr<TQGTRegistry> Registry; // owned

private:
    QString m_className;
};

// Points a section's registry at a foreign key for the lifetime of the guard
// and puts the section's own key path back however the scope ends.
class TRegKeySwitch {
public:
    TRegKeySwitch(TQGTRegistry &registry, const QString &key);
    ~TRegKeySwitch();
    TRegKeySwitch(const TRegKeySwitch &) = delete;
    TRegKeySwitch &operator=(const TRegKeySwitch &) = delete;

private:
    TQGTRegistry &m_registry;
    QString m_savedKey;
};
