#pragma once

#include "platform/registry.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace driftscope {

// The registry editor's value dialog: the name (editable for a new value) and the data as
// text. A multiple string is edited one string per line in a plain multi-line editor;
// every other kind in one line.
class TfrmEditValue final : public QDialog {
    Q_OBJECT

public:
    // `kindName` is the kind as the editor names it ("REG_MULTI_SZ").
    TfrmEditValue(QWidget* parent, const QString& title, const std::string& name, TRegKind kind,
                  const QString& kindName, const std::string& text, bool newValue);

    static constexpr const char* kMultiStringHelp =
        "One string per line. Blanks and empty lines are kept as they are: an empty line is "
        "an empty string. A line break after the last line only ends that line; to end with "
        "an empty string, add one more empty line.";

    std::string Name() const;
    std::string Text() const;
    QLineEdit* NameEdit() const { return name_; }
    // The data editor: one of the two is there, after the value's kind.
    QPlainTextEdit* Lines() const { return lines_; }
    QLineEdit* Line() const { return line_; }

private:
    QLineEdit* name_ = nullptr;
    QPlainTextEdit* lines_ = nullptr;
    QLineEdit* line_ = nullptr;
};

} // namespace driftscope
