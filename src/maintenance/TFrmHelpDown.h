#pragma once
#include "TFrmDownload.h"

// "도움말 다운로드": the help file tamvo.chm beside the program.
class TFrmHelpDown : public TFrmDownload
{
    Q_OBJECT
public:
    explicit TFrmHelpDown(QWidget *parent = nullptr,
                          const DownloadJob::Settings &settings = DownloadJob::Settings::fromInstall());
};

// "공휴일 다운로드": the signed holiday update (holidays.json) beside the
// program; its rules are in force as soon as it has landed.
class TFrmHolidayDown : public TFrmDownload
{
    Q_OBJECT
public:
    explicit TFrmHolidayDown(QWidget *parent = nullptr,
                             const DownloadJob::Settings &settings = DownloadJob::Settings::fromInstall());
};
