// TFrmStatus: the update checker's progress window ("Connecting...",
// 299 x 119, single border, no border icons, centred on the screen): an
// animation in a top panel, a progress bar 0..100, Cancel and a status bar
// with two panels (120 and 50 pixels). Cancel calls the handler the
// checker sets (its abort routine).
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class TStatusBar;

// A small stand-in for the system animations the window plays: a
// computer being searched for, or a file flying between two folders.
class TAnimate : public QWidget {
    Q_OBJECT
public:
    enum class TKind { FindComputer, FileCopy };
    explicit TAnimate(QWidget *parent = nullptr);

    void SetKind(TKind kind);
    TKind Kind() const { return m_kind; }
    void SetActive(bool active); // inactive shows the stop frame
    bool Active() const;
    int Frame() const { return m_frame; }

    static constexpr int StopFrame = 8;
    static constexpr int FrameCount = 16;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TKind m_kind = TKind::FindComputer;
    int m_frame = StopFrame;
    QTimer *m_timer = nullptr;
};

class TFrmStatus : public QDialog {
    Q_OBJECT
public:
    explicit TFrmStatus(QWidget *parent = nullptr);

    TAnimate *aniUpdStatus = nullptr;
    QProgressBar *pbProgress = nullptr;
    QPushButton *btnCancel = nullptr;
    TStatusBar *StatusBar = nullptr;

    std::function<void()> OnCancel;

    // Shows and raises the window centred on the screen.
    void ShowCentred();

Q_SIGNALS:
    // After every status text the checker sets, for whoever watches the
    // transfer (the window's own caption changes too).
    void StatusChanged(const QString &text);

public:
    void AnnounceStatus(const QString &text) { Q_EMIT StatusChanged(text); }

protected:
    void reject() override; // Esc is Cancel
};
