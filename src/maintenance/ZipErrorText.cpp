#include "ZipErrorText.h"

#include <zip.h>

QString ZipErrorText(const zip_error_t *error)
{
    zip_error_t *e = const_cast<zip_error_t *>(error);
    const QString english = QString::fromLocal8Bit(zip_error_strerror(e));
    QString korean;
    switch (zip_error_code_zip(e)) {
    case ZIP_ER_CRC:
        korean = QStringLiteral("압축을 푼 내용의 검사값(CRC)이 맞지 않습니다. 파일이 손상되었습니다.");
        break;
    case ZIP_ER_NOZIP:
        korean = QStringLiteral("ZIP 압축 파일이 아닙니다.");
        break;
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
        korean = QStringLiteral("압축 파일의 구조가 맞지 않거나 중간에 끊겼습니다. 파일이 손상되었습니다.");
        break;
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPRESSED_DATA:
        korean = QStringLiteral("압축된 내용을 풀 수 없습니다. 파일이 손상되었습니다.");
        break;
    case ZIP_ER_EXISTS:
        korean = QStringLiteral("같은 이름의 파일이 이미 있습니다.");
        break;
    case ZIP_ER_NOENT:
        korean = QStringLiteral("파일을 찾을 수 없습니다.");
        break;
    case ZIP_ER_OPEN:
    case ZIP_ER_TMPOPEN:
        korean = QStringLiteral("파일을 열 수 없습니다. 파일이나 폴더의 권한, 디스크 연결을 확인하세요.");
        break;
    case ZIP_ER_READ:
    case ZIP_ER_SEEK:
        korean = QStringLiteral("파일을 읽는 중 디스크 오류가 생겼습니다.");
        break;
    case ZIP_ER_WRITE:
    case ZIP_ER_CLOSE:
    case ZIP_ER_RENAME:
    case ZIP_ER_REMOVE:
        korean = QStringLiteral("파일을 쓰는 중 오류가 생겼습니다. 디스크의 빈 공간과 쓰기 권한을 확인하세요.");
        break;
    case ZIP_ER_MEMORY:
        korean = QStringLiteral("메모리가 모자랍니다.");
        break;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
        korean = QStringLiteral("이 프로그램이 풀 수 없는 압축 방식입니다.");
        break;
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        korean = QStringLiteral("암호가 걸린 압축 파일입니다.");
        break;
    default:
        korean = QStringLiteral("압축 파일을 처리하지 못했습니다.");
        break;
    }
    return QStringLiteral("%1 (%2)").arg(korean, english);
}
