#include "TFrmHelpDown.h"

TFrmHelpDown::TFrmHelpDown(QWidget *parent, const DownloadJob::Settings &settings)
    : TFrmDownload(DownloadJob::Kind::Help, QStringLiteral("도움말 다운로드"), parent, settings)
{
    setObjectName(QStringLiteral("FrmHelpDown"));
}

TFrmHolidayDown::TFrmHolidayDown(QWidget *parent, const DownloadJob::Settings &settings)
    : TFrmDownload(DownloadJob::Kind::Holidays, QStringLiteral("공휴일 다운로드"), parent, settings)
{
    setObjectName(QStringLiteral("FrmHolidayDown"));
}
