#pragma once

#include <QDialog>

class QLabel;

namespace driftscope {

// The about box: the product with its version, what it does, the maker's home page and
// support address (each opens when clicked), and Close.
class TfrmAbout final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(QWidget* parent = nullptr);

    QLabel* VersionLabel() const { return version_; }
    QLabel* HomePageLink() const { return homePage_; }
    QLabel* SupportLink() const { return support_; }

private:
    QLabel* version_ = nullptr;
    QLabel* homePage_ = nullptr;
    QLabel* support_ = nullptr;
};

} // namespace driftscope
