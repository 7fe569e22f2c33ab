// Gallery pictures of SourceSafe's merge window (SSEXP): a small unit that
// Joe and the user both changed since the user's check-out, with two
// conflicts undecided, then the first taken from Joe (theirs) so that the
// second is current, then both decided and Save & Check In enabled.
#include "Gallery.h"

#include "core/uQGTGlobals.h"
#include "registry/Registry.h"
#include "ssexp/uFrmMerge.h"

#include <QCoreApplication>

namespace {

// Both other texts change the base's comment line and its Result line, which gives the two
// conflicting places. Only kYours adds the uses clause, a change on one side alone.
const char *const kBase = "unit Util;\n\ninterface\n\nfunction Greeting(const Name: string): string;\n\n"
                          "implementation\n\n{ The greeting of the main form. }\n"
                          "function Greeting(const Name: string): string;\nbegin\n"
                          "  Result := 'Hello, ' + Name;\nend;\n\nend.\n";
const char *const kTheirs = "unit Util;\n\ninterface\n\nfunction Greeting(const Name: string): string;\n\n"
                            "implementation\n\n{ The greeting of the main form and the about box. }\n"
                            "function Greeting(const Name: string): string;\nbegin\n"
                            "  Result := 'Hello, ' + Name + '!';\nend;\n\nend.\n";
const char *const kYours = "unit Util;\n\ninterface\n\nuses SysUtils;\n\n"
                           "function Greeting(const Name: string): string;\n\n"
                           "implementation\n\n(* The greeting, trimmed. *)\n"
                           "function Greeting(const Name: string): string;\nbegin\n"
                           "  Result := 'Hello, ' + Trim(Name);\nend;\n\nend.\n";

// Builds the merge window over the three fixed texts and draws it. `decided` counts the conflicts
// settled before the grab: 0 leaves both open, 1 takes the first from theirs, and 2 also takes the
// second from yours. A value above 2 acts like 2, and one below 1 acts like 0.
QImage merge(int decided)
{
    // Syntax.ini beside the program, the IDE's editor colours.
    qgt::reg::Registry r;
    // These keys are written before the form is made below, so anything the form reads from them
    // while it is built is already there. The colour strings are stored as they stand.
    r.openKey(QGTGlobals().RegKey, true);
    r.writeString(QStringLiteral("PATH"), QCoreApplication::applicationDirPath());
    r.openKey(QStringLiteral("Software\\Borland\\Delphi\\3.0\\Highlight"), true);
    r.writeString(QStringLiteral("Comment"), QStringLiteral("8388608,16777215,I,0,0,0,0"));
    r.writeString(QStringLiteral("Reserved_word"), QStringLiteral("0,16777215,B,0,0,0,0"));
    r.writeString(QStringLiteral("Identifier"), QStringLiteral("0,16777215,,0,0,0,0"));

    // The model is moved into the form at its creation, so the form owns it from then on.
    auto model = std::make_unique<TMergeModel>(kBase, kTheirs, kYours, 3, 4);
    const QStringList captions{
        QStringLiteral("Version 3 (checked out)"), QStringLiteral("Version 4 (latest in SourceSafe)"),
        QStringLiteral("Yours: /home/dev/Demo/Util.pas"), QStringLiteral("Result, saved to /home/dev/Demo/Util.pas")};
    TQGTFormPtr<TFrmMerge> form = TQGTForm::Make<TFrmMerge>(std::move(model), QStringLiteral("Util.pas"), captions);
    form->setWindowTitle(QStringLiteral("Merge $/Demo/Util.pas"));
    form->resize(1000, 640);
    // The order matters: TakeTheirs settles the first conflict and makes the second one current,
    // and TakeYours then settles that second one.
    if (decided >= 1)
        form->TakeTheirs();
    if (decided >= 2)
        form->TakeYours();
    // The form is destroyed on return, so the picture has to be taken here, while it still exists.
    return GalleryGrab(*form);
}

std::vector<TGalleryEntry> mergeEntries()
{
    return {
        {QStringLiteral("merge"),
         QStringLiteral("TFrmMerge (SSEXP): base, SourceSafe's latest and yours aligned, two conflicts marked"),
         [] { return merge(0); }},
        {QStringLiteral("merge-second"),
         QStringLiteral("TFrmMerge: the first conflict taken from SourceSafe's latest, the second one current"),
         [] { return merge(1); }},
        {QStringLiteral("merge-done"), QStringLiteral("TFrmMerge: no conflicts left, Save & Check In enabled"),
         [] { return merge(2); }},
    };
}

// The entries join the gallery through the construction of this object at namespace scope, so no
// other file has to name this function.
static TGalleryRegistrar registrar(mergeEntries);

} // namespace
