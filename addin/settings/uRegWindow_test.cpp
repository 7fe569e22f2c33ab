/*
 * Checks TRegWindow as the settings factory hands it out, reading and planting raw values under
 * RegKey\Window\<class name> with the SettingsTest helpers. The cases cover the normal round trip
 * and a maximised form that neither stores geometry nor applies stored geometry. They also cover
 * clamping of negative positions, falling back to the current placement, child widgets that get no
 * state, and extra per-window values that share the placement key.
 */
#include "settings/SettingsTestSupport.h"
#include "settings/uQGTRegFactory.h"
#include "settings/uRegWindow.h"

#include <QDialog>
#include <QLabel>

namespace {

// A window class of its own, so its placement has its own key.
class TFrmSample : public QDialog {
    Q_OBJECT
};

class RegWindowTest : public SettingsTest {
protected:
    // Backslash-separated path of the sample form's key. Its last part has to match what
    // WindowClassName reports for TFrmSample, which is why that class declares Q_OBJECT.
    QString placementKey() const { return QGTGlobals().RegKey + "\\Window\\TFrmSample"; }
};

} // namespace

TEST_F(RegWindowTest, NormalFormStoresStateSizeAndPositionAndLoadsThemBack)
{
    TFrmSample form;
    form.resize(320, 240);
    form.move(40, 30);
    QGTRegFactory().CreateWindowSettings()->SavePlacement(form);
    EXPECT_EQ(rawInteger(placementKey(), "State"), 0);
    EXPECT_EQ(rawInteger(placementKey(), "Width"), 320);
    EXPECT_EQ(rawInteger(placementKey(), "Height"), 240);
    EXPECT_EQ(rawInteger(placementKey(), "Top"), 30);
    EXPECT_EQ(rawInteger(placementKey(), "Left"), 40);

    // A second form starting at a different size shows that the values come from the registry, not
    // from the first form.
    TFrmSample other;
    other.resize(100, 100);
    QGTRegFactory().CreateWindowSettings()->LoadPlacement(other);
    EXPECT_EQ(other.size(), QSize(320, 240));
    EXPECT_EQ(other.pos(), QPoint(40, 30));
}

TEST_F(RegWindowTest, MaximisedFormStoresOnlyItsState)
{
    TFrmSample form;
    // Maximising before saving takes the early return after State, so none of the four geometry
    // values is written.
    form.setWindowState(Qt::WindowMaximized);
    QGTRegFactory().CreateWindowSettings()->SavePlacement(form);
    EXPECT_EQ(rawInteger(placementKey(), "State"), 2);
    for (const char *name : {"Width", "Height", "Top", "Left"})
        EXPECT_FALSE(rawValueExists(placementKey(), name)) << name;
}

TEST_F(RegWindowTest, LoadingAMaximisedStateIgnoresTheStoredSizeAndPosition)
{
    // The stored geometry differs from the form's own, so the unchanged 200 by 150 at (5, 6) shows
    // LoadPlacement returned right after setting the state.
    putInteger(placementKey(), "State", 2);
    putInteger(placementKey(), "Width", 999);
    putInteger(placementKey(), "Height", 888);
    putInteger(placementKey(), "Top", 77);
    putInteger(placementKey(), "Left", 66);
    TFrmSample form;
    form.resize(200, 150);
    form.move(5, 6);
    QGTRegFactory().CreateWindowSettings()->LoadPlacement(form);
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form.size(), QSize(200, 150));
    EXPECT_EQ(form.pos(), QPoint(5, 6));
}

TEST_F(RegWindowTest, NegativeTopAndLeftLoadAsZero)
{
    putInteger(placementKey(), "State", 0);
    // Top -20 and Left -5 pass through std::max(0, ...) and end at (0, 0). Width and Height are
    // absent, so the form keeps its own size.
    putInteger(placementKey(), "Top", -20);
    putInteger(placementKey(), "Left", -5);
    TFrmSample form;
    QGTRegFactory().CreateWindowSettings()->LoadPlacement(form);
    EXPECT_EQ(form.pos(), QPoint(0, 0));
}

TEST_F(RegWindowTest, MissingValuesKeepTheCurrentPlacement)
{
    TFrmSample form;
    form.resize(210, 110);
    form.move(12, 13);
    // Nothing was planted, so every ReadInteger returns the default taken from the form itself,
    // including its normal state code.
    QGTRegFactory().CreateWindowSettings()->LoadPlacement(form);
    EXPECT_EQ(form.size(), QSize(210, 110));
    EXPECT_EQ(form.pos(), QPoint(12, 13));
    EXPECT_FALSE(form.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized));
}

TEST_F(RegWindowTest, ControlThatIsNotAFormHasNoStateButSizeAndPosition)
{
    QWidget parent;
    QLabel label(&parent);
    // The label has a parent, so isWindow() is false. No State is written, and the geometry is
    // relative to the parent.
    label.setGeometry(10, 20, 30, 40);
    QGTRegFactory().CreateWindowSettings()->SavePlacement(label);
    const QString key = QGTGlobals().RegKey + "\\Window\\QLabel";
    EXPECT_FALSE(rawValueExists(key, "State"));
    EXPECT_EQ(rawInteger(key, "Width"), 30);
    EXPECT_EQ(rawInteger(key, "Left"), 10);
}

TEST_F(RegWindowTest, WindowValuesShareTheWindowsKey)
{
    TFrmSample form;
    auto settings = QGTRegFactory().CreateWindowSettings();
    // Before any write the default 75 comes back. After writing 120, the raw value sits beside the
    // placement values under the same key.
    EXPECT_EQ(settings->ReadWindowValue(form, "Column0", 75), 75);
    settings->WriteWindowValue(form, "Column0", 120);
    EXPECT_EQ(rawInteger(placementKey(), "Column0"), 120);
    EXPECT_EQ(settings->ReadWindowValue(form, "Column0", 75), 120);
}

#include "uRegWindow_test.moc"
