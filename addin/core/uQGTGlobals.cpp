/*
 * Fills the add-in's table of constants for each IDE variant and decides where the IDE keeps its
 * settings. The base Init sets every field. The variant's Init runs the base Init first, then
 * replaces the IDE key, recomputes the settings root from it, and swaps the file filter and the
 * project extensions. QGTGlobals caches the registry's instance and fetches it again whenever the
 * singleton generation has changed, so a shutdown cannot leave it pointing at a destroyed object.
 */
#include "uQGTGlobals.h"

#include "IdeInterfaces.h"

QGT_DEFINE_SINGLETON(TQGTGlobals, TSingleton)
QGT_DEFINE_SINGLETON(TQGTB3Globals, TQGTGlobals)

namespace {

// Joins the product name and the IDE key below a fixed root with backslashes, giving one settings
// branch per product and IDE.
QString settingsRoot(const QString &productName, const QString &ideKey)
{
    return QStringLiteral("Software\\Tessaline\\") + productName + QLatin1Char('\\') + ideKey;
}

} // namespace

void TQGTGlobals::Init()
{
    ProductName = QStringLiteral("Quillgate");
    Version = QStringLiteral("1.4");
    MenuName = QStringLiteral("S&ourceSafe");
    SourceSafeName = QStringLiteral("SourceSafe");
    ExplorerExe = QStringLiteral("SSEXP.EXE");
    ExplorerTitle = QStringLiteral("Visual SourceSafe Explorer");
    IdeKey = QStringLiteral("Delphi\\3.0");
    RegKey = settingsRoot(ProductName, IdeKey);
    TempRandomRange = 10000;
    IdleWaitMs = 5000;
    ProcessWaitMs = 8000;
    FileFilter = QStringLiteral("Delphi Files|*.pas;*.dfm;*.dpr|Units|*.pas|Forms|*.dfm|All Files|*.*");
    ProjectExts = QStringLiteral(".dpr,.dpk");
    UserValueSuffix = QStringLiteral("Name");
    PasswordValueSuffix = QStringLiteral("Pass");
    SSKey = QStringLiteral("Software\\Microsoft\\SourceSafe");
    SSDatabasesKey = SSKey + QStringLiteral("\\Databases");
    SSApiCurrentValue = QStringLiteral("API Current Database");
    SSCurrentValue = QStringLiteral("Current Database");
    SSServerPathValue = QStringLiteral("SCCServerPath");
    DisableAssocValue = QStringLiteral("DisableAssoc");
    SyncOnOpenValue = QStringLiteral("SyncOnOpen");
    SyncOnCloseValue = QStringLiteral("SynOnClose");
    TextViewerValue = QStringLiteral("AsciiViewer");
    DiffViewerValue = QStringLiteral("DifferenceViewer");
    ProjectFileName = QStringLiteral("vss.qgt");
    ProjectPathKey = QStringLiteral("SCPATH");
    ProjectDbKey = QStringLiteral("SCDB");
    // Init also forgets the remembered login and the services, so a reinitialised instance starts
    // with no login and no IDE.
    LastUser.clear();
    LastPassword.clear();
    Services = nullptr;
}

QString TQGTGlobals::IdeRegistryKey() const
{
    // Once the entry function has stored the services, the IDE's own answer wins over the fixed
    // root.
    if (Services)
        return Services->IdeRegistryKey();
    return QStringLiteral("Software\\Borland\\") + IdeKey;
}

void TQGTB3Globals::Init()
{
    TQGTGlobals::Init();
    IdeKey = QStringLiteral("C++Builder\\3.0");
    // RegKey must be derived again because the base Init built it from the old IdeKey, which the
    // line above replaced.
    RegKey = settingsRoot(ProductName, IdeKey);
    FileFilter = QStringLiteral(
        "C++Builder Files|*.CPP;*.C;*.H;*.HPP;*.DFM|C++Builder Units|*.CPP|C++Builder Forms|*.DFM|Any file (*.*)|*.*");
    ProjectExts = QStringLiteral(".bpr,.bpg");
}

TQGTGlobals &QGTGlobals()
{
    // The cache is the pointer plus the generation it was taken in; a mismatch means the
    // singletons were finalized since, so the pointer may be dangling and is replaced.
    static TQGTGlobals *remembered = nullptr;
    static unsigned rememberedGeneration = 0;
    if (!remembered || rememberedGeneration != SingletonGeneration()) {
        remembered = &TQGTGlobals::_Instance();
        rememberedGeneration = SingletonGeneration();
    }
    return *remembered;
}
