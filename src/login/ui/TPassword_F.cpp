/*
 * Shows a picture with a name and a password box over it, and keeps the program behind it until a
 * user is accepted or the window is given up. RunLogin opens the window modally and judges the
 * outcome by two flags, the window's own m_loggedIn and the session's LoggedIn, which must both be
 * true. Enter in the boxes and the Ok button meet in BB_OKClick, while the ways out without a
 * login meet in reject, which clears both flags. The picture comes from a file when one is found
 * and loads, otherwise it is painted here. Changing a password and editing the server settings are
 * side paths that leave the user logged out.
 */
#include "TPassword_F.h"

#include "TF_Change_Password.h"
#include "TF_Config_Server.h"

#include <AppPaths.h>
#include <Clock.h>
#include <LoginService.h>
#include <Prompt.h>
#include <SessionState.h>
#include <Shell.h>
#include <SlotGuard.h>

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QScreen>
#include <QVBoxLayout>

namespace zz {

namespace {

// The window cannot be resized, and the constructor places the login box and the version label in
// pixels for this size. A new size means checking those positions as well.
constexpr int kWidth = 750;
constexpr int kHeight = 450;

// The rules find their widgets by object name, so GB_Login, BB_OK, BB_Exit and L_Version must stay
// equal to the names set in the constructor; after a rename on one side the widget silently falls
// back to the default look. The mask for typed passwords is given as a character code, 42 being
// the asterisk.
const char* kStyle = R"(
QGroupBox#GB_Login {
    background: rgba(255, 255, 255, 232);
    border: 1px solid rgba(255, 255, 255, 200);
    border-radius: 12px;
    margin-top: 18px;
    padding: 26px 18px 16px 18px;
    font-weight: bold;
    color: #3b2460;
}
QGroupBox#GB_Login::title {
    subcontrol-origin: margin;
    subcontrol-position: top center;
    padding: 2px 12px;
    background: #5b3a8c;
    color: white;
    border-radius: 8px;
}
QGroupBox#GB_Login QLineEdit {
    min-height: 32px;
    border: 1px solid #b9a7d6;
    border-radius: 6px;
    padding: 0 8px;
    background: #faf8fd;
    color: #222;
    font-weight: normal;
    lineedit-password-character: 42;
}
QGroupBox#GB_Login QLineEdit:focus { border: 2px solid #6d44a8; background: white; }
QPushButton#BB_OK {
    min-height: 32px; min-width: 96px;
    background: #5b3a8c; color: white; border: none; border-radius: 6px; font-weight: bold;
}
QPushButton#BB_OK:hover { background: #6d44a8; }
QPushButton#BB_Exit {
    min-height: 32px; min-width: 96px;
    background: transparent; color: #5b3a8c; border: 1px solid #5b3a8c; border-radius: 6px;
}
QPushButton#BB_Exit:hover { background: #efe8f8; }
QLabel#L_Version { color: rgba(255, 255, 255, 190); }
)";

bool isEnter(const QEvent* event)
{
    // The type is tested before the cast because the event is a QKeyEvent only for key events.
    // Releases do not count, so one stroke is not acted on twice.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    // Qt reports the main Enter key as Key_Return and the one on the number pad as Key_Enter.
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// A padlock, drawn at the given square.
void drawLock(QPainter& p, const QRectF& box, const QColor& colour)
{
    // Every measure is a fraction of the box's width, so the lock scales with it and the box is
    // expected to be square. For a width of 64 the shackle's stroke is about 7 wide and the body
    // about 51 by 36.
    const qreal w = box.width();
    QPen shackle(colour, w * 0.11, Qt::SolidLine, Qt::RoundCap);
    p.setPen(shackle);
    p.setBrush(Qt::NoBrush);
    const QRectF arc(box.left() + w * 0.24, box.top(), w * 0.52, w * 0.56);
    QPainterPath path;
    path.moveTo(arc.left(), box.top() + w * 0.48);
    path.lineTo(arc.left(), arc.center().y());
    // Qt counts angles anticlockwise from three o'clock, so starting at 180 and sweeping -180 runs
    // from the left side over the top to the right.
    path.arcTo(arc, 180, -180);
    path.lineTo(arc.right(), box.top() + w * 0.48);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    // The body starts at 0.44 of the width while the shackle's legs reach down to 0.48. Painted
    // second, it covers the ends of the legs and leaves no gap.
    const QRectF body(box.left() + w * 0.1, box.top() + w * 0.44, w * 0.8, w * 0.56);
    p.drawRoundedRect(body, w * 0.1, w * 0.1);
    // The keyhole, a disc with a short slot below it. The painter keeps this brush and the missing
    // pen afterwards, so the caller must set its own before drawing on.
    p.setBrush(QColor(60, 30, 100));
    p.drawEllipse(QPointF(body.center().x(), body.center().y() - w * 0.04), w * 0.07, w * 0.07);
    p.drawRect(QRectF(body.center().x() - w * 0.025, body.center().y() - w * 0.02, w * 0.05, w * 0.16));
}

} // namespace

TPassword_F::TPassword_F(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPassword_F"));
    setWindowTitle(QStringLiteral("Enter User Name & Password"));
    // Without a frame there is no title bar to close the window by; Exit and Esc take that part.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);
    setStyleSheet(QLatin1String(kStyle));

    // Created before the other children, because later siblings are stacked above earlier ones.
    // Made after them, the picture would cover the version label and the login box.
    m_image = new QLabel(this);
    m_image->setObjectName(QStringLiteral("Password_Image"));
    m_image->setGeometry(0, 0, kWidth, kHeight);
    m_image->setAlignment(Qt::AlignCenter);

    m_version = new QLabel(QStringLiteral("1400/07/06"), this);
    m_version->setObjectName(QStringLiteral("L_Version"));
    m_version->setToolTip(QStringLiteral("Version"));
    m_version->setLayoutDirection(Qt::LeftToRight);
    m_version->setGeometry(14, kHeight - 30, 120, 20);
    m_version->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_login = new QGroupBox(QStringLiteral(" [ Login ] "), this);
    m_login->setObjectName(QStringLiteral("GB_Login"));
    m_login->setGeometry(44, 110, 320, 226);

    m_userName = new QLineEdit(m_login);
    m_userName->setObjectName(QStringLiteral("E_User_Name"));
    m_userName->setToolTip(QStringLiteral("User Name"));
    m_userName->setPlaceholderText(QStringLiteral("نام کاربری"));
    m_userName->setMaxLength(50);

    m_password = new QLineEdit(m_login);
    m_password->setObjectName(QStringLiteral("E_Password"));
    m_password->setToolTip(QStringLiteral("Password"));
    m_password->setPlaceholderText(QStringLiteral("رمز عبور"));
    m_password->setEchoMode(QLineEdit::Password);

    m_ok = new QPushButton(QStringLiteral("Ok"), m_login);
    m_ok->setObjectName(QStringLiteral("BB_OK"));
    // Neither button may become the dialog's default one, since Enter is handled by eventFilter,
    // where its effect depends on the box that has the focus.
    m_ok->setAutoDefault(false);
    m_exit = new QPushButton(QStringLiteral("Exit"), m_login);
    m_exit->setObjectName(QStringLiteral("BB_Exit"));
    m_exit->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addStretch();
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(m_login);
    layout->setSpacing(14);
    layout->addWidget(m_userName);
    layout->addWidget(m_password);
    layout->addStretch();
    layout->addLayout(buttons);

    connect(m_ok, &QPushButton::clicked, this, guarded(this, &TPassword_F::BB_OKClick));
    connect(m_exit, &QPushButton::clicked, this, guarded(this, &TPassword_F::BB_ExitClick));

    // The popup menu; its shortcuts work anywhere in the window.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("PM_Password"));
    connect(addMenuItem("MN_Help", QStringLiteral("Help"), QKeySequence(Qt::Key_F1)), &QAction::triggered,
            this, guarded(this, &TPassword_F::MN_HelpClick));
    connect(addMenuItem("MN_FindTarget", QStringLiteral("Find  Target")), &QAction::triggered, this,
            guarded(this, &TPassword_F::MN_FindTargetClick));
    connect(addMenuItem("MN_NewPassword", QStringLiteral("New  Password")), &QAction::triggered, this,
            guarded(this, &TPassword_F::MN_NewPasswordClick));
    connect(addMenuItem("MN_DataBaseConfig", QStringLiteral("DataBase  Config")), &QAction::triggered, this,
            guarded(this, &TPassword_F::MN_DataBaseConfigClick));
    m_menu->addSeparator();
    addMenuItem("MN_AccessPath", QStringLiteral("Access DataBase Path"));
    addMenuItem("MN_WallPaperPath", QStringLiteral("Wall Paper  Path"));
    addMenuItem("MN_Network", QStringLiteral("Network"));
    addMenuItem("MN_Language", QStringLiteral("Language"));
    addMenuItem("MN_Mouse", QStringLiteral("Mouse"));
    addMenuItem("MN_Printer", QStringLiteral("Printer"));
    m_menu->addSeparator();
    connect(addMenuItem("MN_Exit", QStringLiteral("Exit"), QKeySequence(Qt::Key_Escape)), &QAction::triggered,
            this, guarded(this, &TPassword_F::BB_ExitClick));

    // Each child gets the policy itself, since a text box would otherwise open its own editing
    // menu. The widget is captured along with the position because the position is in that
    // widget's coordinates.
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_image, m_version, m_login, m_userName, m_password, m_ok, m_exit}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                guarded([this, w](const QPoint& pos) { showPopup(w, pos); }));
    }
    // These three report to eventFilter: the group box for mouse presses, the two text boxes for
    // Enter.
    m_login->installEventFilter(this);
    m_userName->installEventFilter(this);
    m_password->installEventFilter(this);

    // Needs m_image and the fixed size, both set above, as the picture is cut to the window's
    // size.
    loadPicture();
    m_userName->setFocus();
}

// Builds one entry of m_menu, which must exist already, and returns the action so that the caller
// can connect it.
QAction* TPassword_F::addMenuItem(const char* name, const QString& caption, const QKeySequence& shortcut)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // An action that sits just in a closed popup menu would not react to its keys. Adding it
        // to the window too makes F1 and Esc work while the menu is hidden.
        addAction(action);
    }
    m_menu->addAction(action);
    return action;
}

void TPassword_F::showPopup(QWidget* from, const QPoint& pos)
{
    m_menu->popup(from->mapToGlobal(pos));
}

QStringList TPassword_F::pictureCandidates(const QString& systemFolder, const QString& appFolder, int second)
{
    auto under = [](const QString& folder, const QString& relative) {
        QString base = folder;
        // The folder may come with or without its closing slash: "/a" and "/a/" both lead to
        // "/a/wallpaper/...".
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        return base + relative;
    };
    const QString numbered = QStringLiteral("wallpaper/First_Logo/first_logo_ (%1).jpg");
    const QStringList relatives = {QStringLiteral("wallpaper/Image/first_logo.jpg"), numbered.arg(0),
                                   numbered.arg(second)};
    QStringList files;
    // The result has six entries, two for each relative path, system folder first. For second 7
    // the pairs are first_logo.jpg, then number 0, then number 7. loadPicture steps through the
    // list in twos and depends on this order.
    for (const QString& relative : relatives) {
        files << under(systemFolder, relative);
        files << under(appFolder, relative);
    }
    return files;
}

void TPassword_F::loadPicture()
{
    const SessionState& s = session();
    const QString appFolder = s.AppFolder.isEmpty() ? AppPaths::dataFolder() : s.AppFolder;
    const QStringList candidates = pictureCandidates(s.SystemFolder, appFolder, Clock::now().time().second());
    // Pairs of (system folder, program folder): the system folder's file wins
    // within a step, and each later step replaces what an earlier one found.
    QString chosen;
    // The break leaves the inner loop alone, so later pairs are still looked at. If the plain logo
    // exists in the system folder and number 7 in the program folder, number 7 is shown.
    for (int i = 0; i + 1 < candidates.size(); i += 2) {
        for (const QString& file : {candidates.at(i), candidates.at(i + 1)}) {
            QString found = file;
            if (!QFile::exists(found)) {
                // The program's data folder spells it "Wallpaper".
                found.replace(QLatin1String("/wallpaper/"), QLatin1String("/Wallpaper/"));
                if (!QFile::exists(found))
                    continue;
            }
            chosen = found;
            break;
        }
    }
    QPixmap picture;
    // A file may exist and still not be a readable picture. Then the built-in one is painted and
    // m_pictureFile is emptied, so that it names a file just when that file is on screen.
    if (!chosen.isEmpty() && picture.load(chosen)) {
        m_pictureFile = chosen;
        // Scaling fills the window in both directions and the overhang is cut off equally on both
        // sides. A picture of 1000 by 500 becomes 900 by 450, and the copy starts at x = 75.
        picture = picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        picture = picture.copy((picture.width() - width()) / 2, (picture.height() - height()) / 2, width(),
                               height());
    } else {
        m_pictureFile.clear();
        picture = defaultPicture(size());
    }
    m_image->setPixmap(picture);
}

QPixmap TPassword_F::defaultPicture(const QSize& size)
{
    // A new pixmap's content is undefined; the opaque gradient below fills all of it before
    // anything half-transparent is laid on top.
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF all(QPointF(0, 0), size);

    QLinearGradient sky(all.topRight(), all.bottomLeft());
    sky.setColorAt(0.0, QColor(42, 22, 74));
    sky.setColorAt(0.55, QColor(88, 48, 140));
    sky.setColorAt(1.0, QColor(150, 92, 180));
    p.fillRect(all, sky);

    // Soft light and a few rings.
    QRadialGradient glow(QPointF(size.width() * 0.78, size.height() * 0.3), size.width() * 0.45);
    glow.setColorAt(0.0, QColor(255, 255, 255, 70));
    glow.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.fillRect(all, glow);
    p.setBrush(Qt::NoBrush);
    // x is a fraction of the width and y of the height, but r is taken from the width for both
    // radii, which keeps the rings round. At 750 by 450 the first has its centre at (690, 54) and
    // a radius of 150.
    const struct
    {
        qreal x, y, r;
        int alpha;
    } rings[] = {
        {0.92, 0.12, 0.20, 40}, {0.08, 0.95, 0.30, 30}, {0.62, 0.88, 0.12, 45}, {0.30, 0.05, 0.08, 35}};
    for (const auto& ring : rings) {
        p.setPen(QPen(QColor(255, 255, 255, ring.alpha), 2));
        p.drawEllipse(QPointF(size.width() * ring.x, size.height() * ring.y), size.width() * ring.r,
                      size.width() * ring.r);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawEllipse(QPointF(size.width() * 0.95, size.height() * 0.9), size.width() * 0.22,
                  size.width() * 0.22);

    // The program's name on the right, where a right-to-left reader starts.
    const qreal right = size.width() - 40;
    drawLock(p, QRectF(right - 64, size.height() * 0.22, 64, 64), QColor(255, 255, 255, 235));

    QFont title(QStringLiteral("Noto Sans Arabic UI"));
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    // The box ends at the right margin: at 750 by 450 it starts at (375, 180) and is 335 wide.
    // Offsets are relative but heights and font sizes are in pixels, so a much smaller size would
    // make the lines overlap.
    const QRectF titleBox(size.width() * 0.5, size.height() * 0.40, right - size.width() * 0.5, 60);
    p.drawText(titleBox, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Zuzuduzar"));

    QFont subtitle(QStringLiteral("Noto Sans Arabic UI"));
    subtitle.setPixelSize(19);
    p.setFont(subtitle);
    p.setPen(QColor(255, 255, 255, 225));
    // In right-to-left text Qt swaps left and right alignment. AlignAbsolute stops that, so the
    // text stays at the right margin under the title.
    QTextOption rtl(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    rtl.setTextDirection(Qt::RightToLeft);
    p.drawText(QRectF(size.width() * 0.45, size.height() * 0.54, right - size.width() * 0.45, 34),
               QStringLiteral("سامانه اعضا، بیمه تکمیلی و خدمات"), rtl);
    subtitle.setPixelSize(15);
    p.setFont(subtitle);
    p.setPen(QColor(255, 255, 255, 170));
    p.drawText(QRectF(size.width() * 0.45, size.height() * 0.62, right - size.width() * 0.45, 28),
               QStringLiteral("برای ورود، نام کاربری و رمز عبور خود را وارد کنید"), rtl);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1));
    p.drawLine(QPointF(right - 220, size.height() * 0.53), QPointF(right, size.height() * 0.53));
    // Painting has to be finished before the pixmap is handed back.
    p.end();
    return pixmap;
}

void TPassword_F::showEvent(QShowEvent* event)
{
    // Placed here and not in the constructor, so that the position is worked out for the screen in
    // use each time the window is shown. With an available area of 1920 by 1080 at the origin it
    // lands at (585, 315).
    QDialog::showEvent(event);
    // Centred on the desktop.
    if (QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_userName->setFocus();
}

bool TPassword_F::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_login && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        GB_LoginClick();
        // The press is passed on, so the group box still gets its normal handling.
        return false;
    }
    if ((watched == m_userName || watched == m_password) && isEnter(event)) {
        // With an empty name Enter does nothing. Otherwise it moves from the name to the password,
        // and from there tries to log in.
        if (!m_userName->text().trimmed().isEmpty()) {
            if (watched == m_userName)
                m_password->setFocus();
            else
                BB_OKClick();
        }
        // Enter is swallowed even when nothing was done, which keeps it from reaching the dialog's
        // own key handling.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// The checks run from the typed text to the stored user to the password rule, and a failure in one
// of them leaves the window open for another try.
void TPassword_F::BB_OKClick()
{
    // Spaces around the name and the password are dropped. MN_NewPasswordClick trims in the same
    // way, so both compare the same text.
    const QString userName = m_userName->text().trimmed();
    const QString password = m_password->text().trimmed();
    if (IsForbiddenInput(userName) || IsForbiddenInput(password)) {
        Prompt::info(LoginTexts::ForbiddenInput);
        return;
    }
    if (!CheckUser(userName, password))
        return;
    if (!CheckPasswordComplexity(password)) {
        // The user was already accepted by CheckUser at this point, so the session's flag is taken
        // back; a password that breaks the rule must not count as a login.
        session().LoggedIn = false;
        m_userName->setFocus();
        return;
    }
    m_loggedIn = true;
    m_password->clear();
    // This hides the window and ends its event loop, but exec returns after this handler has
    // finished. The login row is therefore written before RunLogin gets control back.
    accept();
    WriteLoginLog(session().UserCode, 1);
}

void TPassword_F::BB_ExitClick()
{
    reject();
}

// Exit, Esc, the folder entry of the menu and a close request from the window system all arrive
// here, which makes it the one place to undo a login state.
void TPassword_F::reject()
{
    // Leaving the window any other way than by a login ends the program.
    m_loggedIn = false;
    session().LoggedIn = false;
    m_password->clear();
    QDialog::reject();
}

void TPassword_F::GB_LoginClick()
{
    // Stays on for the session as far as this window is concerned, since nothing here switches it
    // off. The changed title shows that it is on.
    session().SqlDebugMode = true;
    m_login->setTitle(QStringLiteral("[ debuge_sql_text ] "));
}

void TPassword_F::MN_HelpClick()
{
    Prompt::info(QStringLiteral("Help"));
}

void TPassword_F::MN_FindTargetClick()
{
    const SessionState& s = session();
    Shell::openFolder(s.AppFolder.isEmpty() ? AppPaths::dataFolder() : s.AppFolder);
    // Opening the folder also gives up the login, so the caller sees the same result as after
    // Exit.
    reject();
}

// The current name and password must be proved first, using the text already typed in the login
// boxes.
void TPassword_F::MN_NewPasswordClick()
{
    if (!Prompt::ask(QStringLiteral(" Change Password  ؟ ")))
        return;
    const QString userName = m_userName->text().trimmed();
    const QString password = m_password->text().trimmed();
    if (!CheckUser(userName, password))
        return;
    // Read right after the check that found the user and kept in a local, so that the later steps
    // work on this account.
    const int code = FoundUserCode();
    // Proving the password is not logging in: that still takes Ok.
    session().LoggedIn = false;
    const std::optional<QString> newPassword = TF_Change_Password::askNewPassword(this);
    // No value means that no new password was given; the stored one then stays as it is.
    if (!newPassword)
        return;
    // A password the login would refuse is not stored.
    if (!CheckPasswordComplexity(*newPassword))
        return;
    if (SetUserPassword(code, *newPassword))
        Prompt::info(QStringLiteral(" Change password was successfully "));
}

void TPassword_F::MN_DataBaseConfigClick()
{
    if (!Prompt::ask(QStringLiteral(" Change Database Server Config ? ")))
        return;
    TF_Config_Server config(this);
    config.exec();
}

// The dialog's result code is ignored in favour of the two flags, which are stricter: a login
// counts when the window recorded it and the session still holds it. The session's flag is cleared
// beforehand so that an earlier login cannot pass for a new one.
bool RunLogin(QWidget* parent)
{
    session().LoggedIn = false;
    TPassword_F window(parent);
    window.exec();
    if (!window.loggedIn())
        session().LoggedIn = false;
    return window.loggedIn() && session().LoggedIn;
}

} // namespace zz
