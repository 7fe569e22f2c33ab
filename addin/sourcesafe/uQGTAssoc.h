// TQGTAssoc: which companion files belong to a main file (a unit's form,
// type library, resources), from the association settings. The settings are
// read when asked, so a change made in the options dialog counts at once.
//
// Made by the central factory (CreateAssoc); the caller owns it.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class TRegAssoc;

class TQGTAssoc {
public:
    TQGTAssoc();
    virtual ~TQGTAssoc();
    TQGTAssoc(const TQGTAssoc &) = delete;
    TQGTAssoc &operator=(const TQGTAssoc &) = delete;

    // Appends the full paths of `fileName`'s companions, one per mask stored
    // for its extension, in stored order. They need not exist.
    virtual void CompanionFiles(const QString &fileName, QStringList &list);
    // The companion of `fileName` for one mask: the file's base name put in
    // place of the first "*" (or in front of a mask without one), in the
    // file's folder. "Unit1.pas" with "*.dfm" or ".dfm" gives "Unit1.dfm".
    virtual QString CompanionFile(const QString &fileName, const QString &mask);
    // False when the user switched associations off ("DisableAssoc").
    virtual bool AssocEnabled();

private:
    std::unique_ptr<TRegAssoc> Settings; // owned
};
