#pragma once

#include <QDialog>

#include <string>

class QLabel;

namespace driftscope {

class TApplicationLog;
class TDataGrid;

// The application log of the current run in a grid, with Copy (the grid as TAB-delimited
// text with its titles) and the mail of the log to the maker.
class TfrmApplicationLog final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmApplicationLog(TApplicationLog& log, QWidget* parent = nullptr);

    // Shows the log modally with the grid layouts of "Driftscope.log", and the previous set
    // again once it has closed.
    static void ShowLog(QWidget* parent);

    TDataGrid* Grid() const { return grid_; }
    QLabel* SubHeader() const { return subHeader_; }
    // The grid as the clipboard takes it.
    std::string GridText() const;
    void Copy();
    void SendMail();

protected:
    void done(int result) override;

private:
    TApplicationLog& log_;
    TDataGrid* grid_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* subHeader_ = nullptr;
};

} // namespace driftscope
