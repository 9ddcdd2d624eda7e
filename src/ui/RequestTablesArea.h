#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QComboBox;
class QWidget;
class Ui_MainWindow;

// The request table, the response table and how a response refers to a
// request: by the request's row, stored as a number in the response's
// first cell, with a closed list over it that shows the requests' texts.
class RequestTablesArea : public QObject {
    Q_OBJECT
public:
    // connectedTo names the bus whose dialog builds requests.
    RequestTablesArea(Ui_MainWindow &ui, QWidget *dialogParent, std::function<QString()> connectedTo);

    void pbAddRequestLine_clicked();
    void pbAddRequest_clicked();
    void pbRequestsRemoveRow_clicked();
    void pbResponsesAddRow_clicked();
    void pbResponsesRemoveRow_clicked();

    // Inserts response row i, referring to request reqNum (its row in the
    // request table); a number past the last request is kept, unselected.
    void addResponseRow(int i, int reqNum = 0);

private:
    void addReqsToComboBox(QComboBox *combo) const;
    void setReqIndexInCell(int i, int comboBoxIndex);
    std::optional<int> storedRequestNumber(int responseRow) const;
    int responseRowOf(const QWidget *combo) const;
    void refillRequestChoice(QComboBox *combo) const;
    void refillRequestChoices() const;

    Ui_MainWindow &m_ui;
    QWidget *m_dialogParent;
    std::function<QString()> m_connectedTo;
};
