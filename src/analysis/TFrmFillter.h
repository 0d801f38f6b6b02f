#pragma once
#include "AnalysisFilter.h"

#include <QDialog>
#include <optional>

class QLineEdit;
class QPushButton;

// "조건지정 [ column ]": the low and high bounds of a range condition on
// one column of the analysis.
class TFrmFillter : public QDialog
{
    Q_OBJECT
public:
    TFrmFillter(const QString &name, const QString &field, bool numeric, const QString &preset,
                QWidget *parent = nullptr);

    QLineEdit *edStart = nullptr; // "시작 조건"
    QLineEdit *edEnd = nullptr;   // "종료 조건"
    QPushButton *btnApply = nullptr;
    QPushButton *btnCancel = nullptr;
    // The condition "적용" accepted.
    std::optional<TMyCollectionItem> item() const { return m_item; }

public slots:
    void btnApplyClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_name, m_field;
    bool m_numeric;
    std::optional<TMyCollectionItem> m_item;
};
