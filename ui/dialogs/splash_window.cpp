/*
 * Builds the frameless, always-on-top startup window: a banner with product name and version, an
 * icon with a loading text, a step bar, and a hosted progress grid. The constructor shows it
 * centred and sets a wait cursor that the destructor restores. SetText, Step and the constructor
 * pump the event loop, so changes appear while startup code keeps the thread.
 */
#include "ui/dialogs/splash_window.h"

#include "base/configuration.h"
#include "base/services.h"
#include "ui/application/theme.h"
#include "ui/dialogs/progress_window.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace driftscope {

TfrmSplash::TfrmSplash(QWidget* parent) : QWidget(parent) {
    setObjectName("frmSplash");
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(492, 330);
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(1, 1, 1, 1);
    frame->setSpacing(0);

    auto* banner = new QFrame(this);
    banner->setObjectName("pnlBanner");
    TQtTheme::SetTag(banner, prHeader);
    banner->setFixedHeight(84);
    auto* bannerLayout = new QVBoxLayout(banner);
    bannerLayout->setContentsMargins(14, 8, 14, 8);
    auto* product = new QLabel(kProductName, banner);
    product->setObjectName("lblProduct");
    auto* version =
        new QLabel(QString::fromStdString("Version " + TConfiguration::VersionText(true)), banner);
    version->setObjectName("lblVersion");
    bannerLayout->addWidget(product);
    bannerLayout->addWidget(version);
    frame->addWidget(banner);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(10, 8, 10, 8);
    auto* line = new QHBoxLayout;
    icon_ = new QLabel(body);
    icon_->setObjectName("imgItem");
    icon_->setFixedSize(16, 16);
    text_ = new QLabel(body);
    text_->setObjectName("lblLoading");
    line->addWidget(icon_);
    line->addWidget(text_, 1);
    bodyLayout->addLayout(line);
    bar_ = new QProgressBar(body);
    bar_->setObjectName("barItems");
    bar_->setTextVisible(false);
    bar_->setFixedHeight(10);
    // The range stays 0 to 1 until SetMaximum gives the real count.
    bar_->setRange(0, 1);
    bar_->setValue(0);
    bodyLayout->addWidget(bar_);
    progress_ = new TfrmProgress(body, true);
    bodyLayout->addWidget(progress_, 1);
    frame->addWidget(body, 1);

    TQtTheme::ApplyTheme(this);
    QFont big = product->font();
    big.setPointSize(22);
    big.setBold(true);
    product->setFont(big);
    QPalette palette = this->palette();
    // The window background takes the palette's base colour and is filled automatically.
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    setPalette(palette);
    setAutoFillBackground(true);
    // Each splash pushes one override cursor, which its destructor pops.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centred on the primary screen; without a screen the window stays where Qt places it.
        move(screen->geometry().center() - rect().center());
    }
    show();
    // A hosted progress window never stays hidden, so this always shows it.
    progress_->Start();
    QCoreApplication::processEvents();
}

TfrmSplash::~TfrmSplash() {
    QApplication::restoreOverrideCursor();
}

void TfrmSplash::SetText(const std::string& text) {
    text_->setText(QString::fromStdString(text));
    QCoreApplication::processEvents();
}

void TfrmSplash::ShowItem(int iconIndex) {
    icon_->setPixmap(TQtTheme::Icon(iconIndex));
}

void TfrmSplash::SetMaximum(int count) {
    // A count below 1 becomes 1, so the bar always has a non-empty range: SetMaximum(0) gives 0 to
    // 1.
    bar_->setRange(0, std::max(count, 1));
    bar_->setValue(0);
}

void TfrmSplash::Step() {
    // Steps past the maximum leave the bar full.
    bar_->setValue(std::min(bar_->value() + 1, bar_->maximum()));
    QCoreApplication::processEvents();
}

TProgress* TfrmSplash::Progress() {
    return progress_->Progress();
}

} // namespace driftscope
