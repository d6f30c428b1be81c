/*
 * Checks that the Qt table model follows a data table through appends, sorting, batched updates,
 * field changes and being detached. Throughout, QAbstractItemModelTester turns any inconsistent
 * signal or index into a test failure. A second test edits a row in the table and checks that the
 * model shows the change.
 */
#include "gui_tests.h"
#include "ui/models/table_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <cstring>

using namespace driftscope;

namespace {

// Two fields: a name with a display label, and a right-aligned integer that the model gives as
// AlignRight with vertical centring.
TDataTable NamesTable() {
    TDataTable table("cdsNames");
    TFieldDef name;
    name.name = "name";
    name.size = 50;
    name.displayLabel = "Name";
    table.AddField(name);
    TFieldDef size;
    size.name = "size";
    size.kind = TFieldKind::Integer;
    size.alignment = TAlignment::Right;
    table.AddField(size);
    table.Open();
    return table;
}

QString Cell(const TTableModel& model, int row, int column) {
    return model.data(model.index(row, column)).toString();
}

} // namespace

class TableModelTest : public QObject {
    Q_OBJECT

private slots:
    void passesTheModelTesterWhileRowsAreAppendedSortedAndCleared() {
        TDataTable table = NamesTable();
        TTableModel model(&table);
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // Each plain append is reported as one row insertion.
        for (const char* name : {"delta", "alpha", "charlie"}) {
            table.AppendRow({std::string(name), static_cast<std::int32_t>(std::strlen(name))});
        }
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(model.rowCount(), 3);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(Cell(model, 2, 0), QString("charlie"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Name"));
        QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
                 Qt::AlignRight | Qt::AlignVCenter);

        // Setting the sort resets the model once. A later append that sorts into the middle is not
        // reported as an insertion, so the count stays at 3.
        table.SetIndexFieldNames("name");
        QCOMPARE(reset.count(), 1);
        QCOMPARE(Cell(model, 0, 0), QString("alpha"));
        table.AppendRow({std::string("bravo"), 5});
        QCOMPARE(Cell(model, 1, 0), QString("bravo")); // sorted in
        QCOMPARE(inserted.count(), 3);

        // A collection: one reset for the whole batch, nothing read half-way.
        table.DisableControls();
        // Between DisableControls and EnableControls, the emptied table reads as no data and the
        // 100 appends raise no insertions; the model catches up when controls are enabled again.
        table.EmptyTable();
        QCOMPARE(model.data(model.index(0, 0)), QVariant());
        for (int i = 0; i < 100; ++i) {
            table.AppendRow({"row" + std::to_string(i), i});
        }
        table.EnableControls();
        QCOMPARE(model.rowCount(), 100);
        QCOMPARE(reset.count(), 3);

        table.EmptyTable();
        QCOMPARE(model.rowCount(), 0);
        QSignalSpy fields(&model, &TTableModel::fieldsChanged);
        // Closing and clearing the fields drops every column and raises fieldsChanged. Reopening
        // with one field gives one column.
        table.Close();
        table.ClearFields();
        QCOMPARE(model.columnCount(), 0);
        QVERIFY(fields.count() >= 1);
        TFieldDef only;
        only.name = "only";
        only.size = 5;
        table.AddField(only);
        table.Open();
        QCOMPARE(model.columnCount(), 1);
        table.AppendRow({std::string("x")});
        QCOMPARE(Cell(model, 0, 0), QString("x"));
        // After SetTable(nullptr) the model shows no rows and ignores later appends.
        model.SetTable(nullptr);
        QCOMPARE(model.rowCount(), 0);
        table.AppendRow({std::string("y")}); // no longer heard
        QCOMPARE(model.rowCount(), 0);
    }

    void readsTheTableInPlace() {
        TDataTable table = NamesTable();
        for (int i = 0; i < 1000; ++i) {
            table.AppendRow({"n" + std::to_string(i), i});
        }
        TTableModel model(&table);
        // The model was built before row 500 is edited, yet it shows the posted text. An index one
        // past the last row gives an empty QVariant.
        table.MoveTo(500);
        table.Edit();
        table.SetAsString("name", "edited");
        table.Post();
        QCOMPARE(Cell(model, 500, 0), QString("edited"));
        QCOMPARE(Cell(model, 999, 1), QString("999"));
        QCOMPARE(model.data(model.index(1000, 0)), QVariant());
    }
};

DRIFTSCOPE_GUI_TEST(TableModelTest);

#include "table_model_test.moc"
