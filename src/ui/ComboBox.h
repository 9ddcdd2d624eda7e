#pragma once

#include <QComboBox>

// A combo box that announces its list opening, so that the owner can refill
// the entries from current data first.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);

    void showPopup() override;

signals:
    void popupAboutToBeShown();
};
