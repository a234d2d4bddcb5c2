#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace zz {

// The small "please wait" window shown while a long job runs on the user
// interface thread: borderless, 150 x 60, centred on the screen, dark grey
// with a white caption at the top and a running (busy) progress bar below.
class WaitWindow : public QWidget
{
    Q_OBJECT
public:
    explicit WaitWindow(QWidget* parent = nullptr);

    // Shows the window centred on the screen and paints it at once, so that it
    // is visible before the job starts.
    void showCentred();

    // A colour stored as a Windows colour number, 0x00BBGGRR (blue in the
    // high byte): 5329233 = 0x515151.
    static QColor colorFromBgr(int bgr);

    static constexpr int kWidth = 150;
    static constexpr int kHeight = 60;
    static constexpr int kBackground = 5329233;

private:
    QLabel* m_label;
    QProgressBar* m_bar;
};

} // namespace zz
