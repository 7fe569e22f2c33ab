// SourceSafe automation interface: the contract between the add-in (and every
// other client: SS, SSEXP, tests) and the SourceSafe server library SSAPI.
//
// Self-contained, Qt Core only, in the manner of a type-library header. The
// server's objects are C++ abstract classes held by std::shared_ptr; every
// object keeps alive what it needs (an item keeps its database session).
//
// Conventions (translated from the COM originals):
// - Strings are QString. Booleans are plain C++ bool (the 16-bit 0 / -1 form
//   belongs to COM's wire format, not to this interface).
// - Flags are one 32-bit word, the OR of the VSSFLAG_* values below.
// - Version numbers are int, starting at 1.
// - Collections are indexed from 1 (EntryAt(1) is the first entry).
// - A failing call throws EVSSAutomationError with an HRESULT-style code, a
//   help context number and a message meant for the user. Help context 0 is
//   reserved for one case: FetchFile/CheckOutFile refusing to overwrite a
//   writable local copy. Every other error has a non-zero help context.
// - Nothing about status is cached in an item object: CheckoutStatus,
//   CheckoutRecords, LatestVersion, IsMarkedDeleted etc. read the database
//   afresh on every call.
//
// Creating the database object: through the registered class
// (CLSID_VSSDatabase, see win/ComServer.h: createRegisteredObject), which
// hands back a std::shared_ptr<void> holding an IVSSDatabase*, or, in code
// that links the engine library directly, CreateVSSDatabaseObject().
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>
#include <memory>
#include <stdexcept>

// ---------------------------------------------------------------------------
// Class and interface identifiers.

// The database class, as registered under HKLM\Software\Classes\CLSID.
inline const QUuid CLSID_VSSDatabase{QStringLiteral("{783CD4E4-9D54-11CF-B8EE-00608CC9A71F}")};
// The database interface.
inline const QUuid IID_IVSSDatabase{QStringLiteral("{783CD4E2-9D54-11CF-B8EE-00608CC9A71F}")};
// The database interface of SourceSafe 6.0; a server that answers it is 6.0.
inline const QUuid IID_IVSSDatabase6{QStringLiteral("{2A0DE0E2-2E9F-11D0-9236-00AA00A1EB95}")};
// The version interfaces.
inline const QUuid IID_IVSSVersion{QStringLiteral("{783CD4E8-9D54-11CF-B8EE-00608CC9A71F}")};
inline const QUuid IID_IVSSVersion2{QStringLiteral("{2A0DE0E9-2E9F-11D0-9236-00AA00A1EB95}")};

// ---------------------------------------------------------------------------
// Flag word values (VSSFlags), exactly as SourceSafe's type library defines them.

constexpr int VSSFLAG_USERRONO = 1;  // working file left writable
constexpr int VSSFLAG_USERROYES = 2; // working file made read-only
constexpr int VSSFLAG_TIMENOW = 4;   // file time: now
constexpr int VSSFLAG_TIMEMOD = 8;   // file time: last modification
constexpr int VSSFLAG_TIMEUPD = 12;  // file time: check-in time
constexpr int VSSFLAG_EOLCR = 16;
constexpr int VSSFLAG_EOLLF = 32;
constexpr int VSSFLAG_EOLCRLF = 48;
constexpr int VSSFLAG_REPASK = 64;      // writable local copy: refuse (caller asks)
constexpr int VSSFLAG_REPREPLACE = 128; // writable local copy: replace
constexpr int VSSFLAG_REPSKIP = 192;    // writable local copy: skip
constexpr int VSSFLAG_REPMERGE = 256;
constexpr int VSSFLAG_CMPFULL = 512;    // compare contents
constexpr int VSSFLAG_CMPTIME = 1024;   // compare time stamps
constexpr int VSSFLAG_CMPCHKSUM = 1536; // compare checksums
constexpr int VSSFLAG_CMPFAIL = 2048;   // assume different
constexpr int VSSFLAG_RECURSNO = 0x1000;
constexpr int VSSFLAG_RECURSYES = 0x2000;
constexpr int VSSFLAG_FORCEDIRNO = 0x4000;
constexpr int VSSFLAG_FORCEDIRYES = 0x8000;
constexpr int VSSFLAG_KEEPNO = 0x10000;
constexpr int VSSFLAG_KEEPYES = 0x20000;      // stay checked out after check-in
constexpr int VSSFLAG_DELNO = 0x40000;        // undo check-out: leave local copy
constexpr int VSSFLAG_DELYES = 0x80000;       // undo check-out: delete local copy
constexpr int VSSFLAG_DELNOREPLACE = 0xC0000; // undo check-out: replace local copy
constexpr int VSSFLAG_BINTEST = 0x100000;     // add: detect binary / text
constexpr int VSSFLAG_BINBINARY = 0x200000;   // add: binary
constexpr int VSSFLAG_BINTEXT = 0x300000;     // add: text
constexpr int VSSFLAG_DELTAYES = 0x400000;
constexpr int VSSFLAG_DELTANO = 0x800000;
constexpr int VSSFLAG_UPDASK = 0x1000000;
constexpr int VSSFLAG_UPDUPDATE = 0x2000000; // check in unchanged file: new version
constexpr int VSSFLAG_UPDUNCH = 0x3000000;   // check in unchanged file: undo check-out
constexpr int VSSFLAG_GETYES = 0x4000000;
constexpr int VSSFLAG_GETNO = 0x8000000; // check out without getting the file
constexpr int VSSFLAG_CHKEXCLUSIVEYES = 0x10000000;
constexpr int VSSFLAG_CHKEXCLUSIVENO = 0x20000000;
constexpr int VSSFLAG_HISTIGNOREFILES = 0x40000000;

// Masks of the option fields above (each field is a small number in its bits).
constexpr int VSSFLAG_MASK_USERRO = 0x3;
constexpr int VSSFLAG_MASK_TIME = 0xC;
constexpr int VSSFLAG_MASK_REP = 0x1C0;
constexpr int VSSFLAG_MASK_CMP = 0xE00;
constexpr int VSSFLAG_MASK_RECURS = 0x3000;
constexpr int VSSFLAG_MASK_FORCEDIR = 0xC000;
constexpr int VSSFLAG_MASK_KEEP = 0x30000;
constexpr int VSSFLAG_MASK_DEL = 0xC0000;
constexpr int VSSFLAG_MASK_BIN = 0x300000;
constexpr int VSSFLAG_MASK_UPD = 0x3000000;
constexpr int VSSFLAG_MASK_GET = 0xC000000;
constexpr int VSSFLAG_MASK_CHKEXCLUSIVE = 0x30000000;

// CheckoutStatus values (VSSFileStatus).
constexpr int VSSFILE_NOTCHECKEDOUT = 0;
constexpr int VSSFILE_CHECKEDOUT = 1;    // by another user (and not by me)
constexpr int VSSFILE_CHECKEDOUT_ME = 2; // by the logged-in user

// ItemKind values (VSSItemType).
constexpr int VSSITEM_PROJECT = 0;
constexpr int VSSITEM_FILE = 1;

// ---------------------------------------------------------------------------
// Error codes (HRESULT style). DISP_E_OVERFLOW is the one callers test by
// value (password too long); the others are this server's own and stable.

constexpr std::uint32_t DISP_E_OVERFLOW = 0x8002000AU;
constexpr std::uint32_t ESS_GENERIC = 0x8004D000U;        // anything not below
constexpr std::uint32_t ESS_BAD_DATABASE = 0x8004D001U;   // missing/bad ini or data
constexpr std::uint32_t ESS_BAD_LOGIN = 0x8004D002U;      // unknown user / wrong password
constexpr std::uint32_t ESS_NOT_OPEN = 0x8004D003U;       // no database opened yet
constexpr std::uint32_t ESS_NOT_FOUND = 0x8004D004U;      // item path does not exist
constexpr std::uint32_t ESS_ITEM_DESTROYED = 0x8004D005U; // item destroyed meanwhile
constexpr std::uint32_t ESS_NOT_CHECKED_OUT = 0x8004D006U;
constexpr std::uint32_t ESS_CHECKED_OUT_OTHER = 0x8004D007U;
constexpr std::uint32_t ESS_ALREADY_CHECKED_OUT = 0x8004D008U;
constexpr std::uint32_t ESS_FILE_MISSING = 0x8004D009U;  // local file missing / unreadable
constexpr std::uint32_t ESS_WRITABLE_COPY = 0x8004D00AU; // writable local copy (help context 0)
constexpr std::uint32_t ESS_EXISTS = 0x8004D00BU;        // name already in the project
constexpr std::uint32_t ESS_WRONG_KIND = 0x8004D00CU;    // file operation on a project etc.
constexpr std::uint32_t ESS_BAD_NAME = 0x8004D00DU;      // invalid item / user / label name
constexpr std::uint32_t ESS_ACCESS_DENIED = 0x8004D00EU; // not allowed for this user
constexpr std::uint32_t ESS_IO = 0x8004D00FU;            // local file system failure
constexpr std::uint32_t ESS_DELETED = 0x8004D010U;       // item is marked deleted
constexpr std::uint32_t ESS_BAD_VERSION = 0x8004D011U;   // version / label does not exist

// Help context numbers: 0 for the writable-copy refusal only.
constexpr int VSS_HELP_WRITABLE_COPY = 0;

// ---------------------------------------------------------------------------
// The automation error.

class EVSSAutomationError : public std::runtime_error {
public:
    EVSSAutomationError(std::uint32_t code, int helpContext, const QString &message)
        : std::runtime_error(message.toStdString()), m_code(code), m_helpContext(helpContext), m_message(message)
    {
    }
    std::uint32_t code() const { return m_code; }
    int helpContext() const { return m_helpContext; }
    QString message() const { return m_message; }

private:
    std::uint32_t m_code;
    int m_helpContext;
    QString m_message;
};

// ---------------------------------------------------------------------------
// Interfaces.

class IVSSItem;
class IVSSVersion;
class IVSSDatabase;

// Every object can be asked for another interface by identifier. The answer
// is a shared_ptr<void> holding a pointer to the requested interface (as
// COM's QueryInterface fills a void**), or an empty pointer when the object
// does not have it. Use vssQueryInterface<T>() to get a typed pointer.
class IVSSUnknown {
public:
    virtual ~IVSSUnknown() = default;
    virtual std::shared_ptr<void> QueryInterface(const QUuid &iid) = 0;
};

template <typename T>
std::shared_ptr<T> vssQueryInterface(const std::shared_ptr<IVSSUnknown> &object, const QUuid &iid)
{
    if (!object)
        return {};
    return std::static_pointer_cast<T>(object->QueryInterface(iid));
}

// Collection of items (children of a project), first entry 1.
class SsItemCollection : public IVSSUnknown {
public:
    virtual int EntryCount() = 0;
    virtual std::shared_ptr<IVSSItem> EntryAt(int index) = 0; // throws for a bad index
};

// One check-out of a file.
class SsCheckout : public IVSSUnknown {
public:
    virtual QString HolderName() = 0; // user who holds the check-out
    virtual QDateTime Date() = 0;     // when it was checked out
    virtual QString LocalPath() = 0;  // the holder's working file
    virtual QString Machine() = 0;    // host it was checked out on
    virtual QString Project() = 0;    // SourceSafe project it was checked out through
    virtual QString Comment() = 0;
    virtual int HolderVersion() = 0; // version checked out
};

class SsCheckoutCollection : public IVSSUnknown {
public:
    virtual int EntryCount() = 0;
    virtual std::shared_ptr<SsCheckout> EntryAt(int index) = 0;
};

// One entry of an item's history.
class IVSSVersion : public IVSSUnknown {
public:
    virtual QString UserName() = 0;
    virtual int VersionNumber() = 0;
    virtual QString Action() = 0; // "Created", "Checked in $/Proj", "Labeled", ...
    virtual QDateTime Date() = 0;
    virtual QString Comment() = 0;
    virtual QString Label() = 0; // empty unless this entry is a label
    // The versioned item: the item as it was at this version (for a label set
    // on a parent project, that project).
    virtual std::shared_ptr<IVSSItem> VSSItem() = 0;
};

class IVSSVersion2 : public IVSSVersion {
public:
    virtual QString LabelComment() = 0;
};

// History, newest first.
class SsVersionCollection : public IVSSUnknown {
public:
    virtual int EntryCount() = 0;
    virtual std::shared_ptr<IVSSVersion> EntryAt(int index) = 0;
};

// A project or file. An item obtained for a particular version ("$/a.pas;3",
// IVSSVersion::VSSItem) is pinned to it: LatestVersion answers that number
// and FetchFile gets that version; changing operations refuse it.
class IVSSItem : public IVSSUnknown {
public:
    virtual QString ItemPath() = 0; // "$/Proj/Unit1.pas"; the root is "$/"
    virtual bool IsBinaryFile() = 0;
    virtual void SetIsBinaryFile(bool binary) = 0;
    virtual bool IsMarkedDeleted() = 0;
    virtual void MarkDeleted(bool deleted) = 0; // delete (recoverable) / recover
    virtual int ItemKind() = 0;                 // VSSITEM_PROJECT or VSSITEM_FILE
    // Working folder (project) or working file (file) of the logged-in user;
    // a file's is its project's working folder + its name, inherited from the
    // nearest ancestor project that has one. Empty when no ancestor has one.
    virtual QString WorkingFilePath() = 0;
    virtual void SetWorkingFilePath(const QString &path) = 0; // projects only
    virtual QString ShortName() = 0;                          // name without path; "$" for the root
    virtual std::shared_ptr<IVSSItem> OwnerProject() = 0;     // empty for the root
    virtual int LatestVersion() = 0;                          // the item's version number
    virtual std::shared_ptr<IVSSItem> VersionedItem(const QString &versionOrLabel) = 0; // "3" or "Lname"
    virtual std::shared_ptr<SsItemCollection> ChildItems(bool includeDeleted) = 0;
    virtual std::shared_ptr<IVSSDatabase> Database() = 0;

    // File operations. An empty localPath means the working file path; on
    // return FetchFile's localPath holds the file written.
    virtual void FetchFile(QString &localPath, int flags) = 0;
    virtual void CheckOutFile(const QString &comment, const QString &localPath, int flags) = 0;
    virtual void CheckInFile(const QString &comment, const QString &localPath, int flags) = 0;
    virtual void UndoCheckOutFile(const QString &localPath, int flags) = 0;
    virtual int CheckoutStatus() = 0; // VSSFILE_*
    virtual std::shared_ptr<SsCheckoutCollection> CheckoutRecords() = 0;
    virtual bool DiffersFromWorkingFile(const QString &localPath) = 0;

    // Project operations.
    virtual std::shared_ptr<IVSSItem> AddWorkingFile(const QString &localPath, const QString &comment, int flags) = 0;
    virtual std::shared_ptr<IVSSItem> CreateSubproject(const QString &name, const QString &comment) = 0;
    virtual void ShareInto(const std::shared_ptr<IVSSItem> &item, const QString &comment, int flags) = 0;

    // Any item.
    virtual void DestroyPermanently() = 0;
    virtual void AttachLabel(const QString &label, const QString &comment) = 0;
    virtual std::shared_ptr<SsVersionCollection> HistoryList(int flags) = 0;
};

// A database session. OpenDatabase must succeed before anything else.
class IVSSDatabase : public IVSSUnknown {
public:
    virtual void OpenDatabase(const QString &iniPath, const QString &user, const QString &password) = 0;
    virtual QString IniFilePath() = 0;
    virtual QString DatabaseName() = 0; // the folder's name
    virtual QString LoggedUser() = 0;
    virtual QString ActiveProjectPath() = 0;                    // of the logged-in user, "$/" by default
    virtual void SetActiveProjectPath(const QString &path) = 0; // must name a project
    // Accepts "$/a/b", "/a/b" and "a/b" (relative to the root), with an
    // optional ";N" (version) or ";Lname" (label) suffix on the last name.
    virtual std::shared_ptr<IVSSItem> LookUpItem(const QString &path, bool includeDeleted = false) = 0;

    // Administration (logged-in user "Admin" only).
    virtual QStringList UserNames() = 0;
    virtual void AddUser(const QString &name, const QString &password, bool readOnly) = 0;
    virtual void DeleteUser(const QString &name) = 0;
    // A user may change their own password; Admin may change anyone's.
    virtual void SetUserPassword(const QString &name, const QString &password) = 0;
    virtual bool AllowMultipleCheckouts() = 0;
    virtual void SetAllowMultipleCheckouts(bool allow) = 0;
};

using IVSSItems = SsItemCollection;
using IVSSCheckouts = SsCheckoutCollection;
using IVSSCheckout = SsCheckout;
using IVSSVersions = SsVersionCollection;

// The engine's own factory, for programs and tests that link the engine
// library (ssengine) directly. The add-in creates the object through the
// registered class instead.
std::shared_ptr<IVSSDatabase> CreateVSSDatabaseObject();
