/*
 * Builds the dialog that edits one registry value: the name in a line edit, the kind as a fixed
 * label, and one data editor chosen by the kind. A multiple string gets a non-wrapping,
 * fixed-width multi-line editor with help text below it; every other kind gets a single line. The
 * caller reads Name() and Text() once the dialog is accepted. Focus starts on the name for a new
 * value and on the data otherwise.
 */
#include "ui/regedit/value_window.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

namespace driftscope {

TfrmEditValue::TfrmEditValue(QWidget* parent, const QString& title, const std::string& name,
                             TRegKind kind, const QString& kindName, const std::string& text,
                             bool newValue)
    : QDialog(parent) {
    setObjectName("frmEditValue");
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    name_ = new QLineEdit(QString::fromStdString(name), this);
    name_->setObjectName("edtName");
    // An existing value is renamed with Rename, so that the rename's checks apply.
    name_->setReadOnly(!newValue);
    form->addRow("Value name:", name_);
    form->addRow("Type:", new QLabel(kindName, this));
    layout->addLayout(form);
    layout->addWidget(new QLabel("Value data:", this));
    const QString data = QString::fromStdString(text);
    // Only one of lines_ and line_ is ever created, so Text() and the focus code below tell the
    // two layouts apart by which pointer is non-null.
    if (kind == TRegKind::MultiString) {
        lines_ = new QPlainTextEdit(this);
        lines_->setObjectName("memData");
        lines_->setLineWrapMode(QPlainTextEdit::NoWrap);
        // Blanks must stay visible as blanks: a fixed-width face.
        lines_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        lines_->setPlainText(data);
        layout->addWidget(lines_, 1);
        auto* help = new QLabel(kMultiStringHelp, this);
        help->setObjectName("lblHelp");
        help->setWordWrap(true);
        layout->addWidget(help);
        resize(460, 340);
    } else {
        line_ = new QLineEdit(data, this);
        line_->setObjectName("edtData");
        layout->addWidget(line_);
        resize(420, 150);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // A new value needs its name typed first; for an existing value the name is fixed, so the data
    // gets the focus.
    if (newValue) {
        name_->selectAll();
        name_->setFocus();
    } else if (lines_ != nullptr) {
        lines_->setFocus();
    } else {
        line_->selectAll();
        line_->setFocus();
    }
}

std::string TfrmEditValue::Name() const {
    return name_->text().toStdString();
}

std::string TfrmEditValue::Text() const {
    if (line_ != nullptr) {
        return line_->text().toStdString();
    }
    // The raw text: the plain text would turn no-break spaces into blanks.
    QString text = lines_->document()->toRawText();
    // The raw text separates lines with the Unicode paragraph separator; turning it into '\n'
    // gives the one-string-per-line form, e.g. lines "a" and "b" come back as "a\nb".
    text.replace(QChar::ParagraphSeparator, '\n');
    return text.toStdString();
}

} // namespace driftscope
