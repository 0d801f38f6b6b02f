#pragma once
// A few lines in the layout of the post office's road-name postal code
// files (도로명주소 우편번호 DB, one file per province, '|' between fields,
// a header line naming them). Written for these tests; the addresses are
// real places, the management numbers made up.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace RoadZipSample {

inline QString header()
{
    return QStringLiteral("우편번호|시도|시도영문|시군구|시군구영문|읍면|읍면영문|도로명코드|도로명|도로명영문|지하여부|"
                          "건물번호본번|건물번호부번|건물관리번호|다량배달처명|시군구용건물명|법정동코드|법정동명|리명|"
                          "행정동명|산여부|지번본번|읍면동일련번호|지번부번|구우편번호|우편번호일련번호");
}

inline QStringList seoulLines()
{
    return {
        QStringLiteral("03172|서울특별시|Seoul|종로구|Jongno-gu|||111103100012|세종대로|Sejong-daero|0|209|0|"
                       "1111011900100770006000001||정부서울청사|1111011900|세종로||사직동|0|77|01|6|110-760|001"),
        QStringLiteral("06236|서울특별시|Seoul|강남구|Gangnam-gu|||116804166040|테헤란로|Teheran-ro|0|152|0|"
                       "1168010100107370000000001||강남파이낸스센터|1168010100|역삼동||역삼1동|0|737|01|0|135-984|001"),
        QStringLiteral("06134|서울특별시|Seoul|강남구|Gangnam-gu|||116804166040|테헤란로|Teheran-ro|0|123|4|"
                       "1168010100107360001000001|||1168010100|역삼동||역삼1동|0|736|01|1|135-080|001"),
        QStringLiteral("04524|서울특별시|Seoul|중구|Jung-gu|||111404103071|을지로|Eulji-ro|1|30|0|"
                       "1114011000100010000000001||을지로입구역|1114011000|을지로1가||명동|0|1|01|0|100-191|001"),
    };
}

inline QStringList gyeonggiLines()
{
    return {
        QStringLiteral("12554|경기도|Gyeonggi-do|양평군|Yangpyeong-gun|양평읍|Yangpyeong-eup|418303186012|양평로|"
                       "Yangpyeong-ro|0|100|2|4183025021100120000000001|||4183025021|양평읍|양근리|양평읍|0|12|01|3|476-801|001"),
        QStringLiteral("12564|경기도|Gyeonggi-do|양평군|Yangpyeong-gun|양평읍|Yangpyeong-eup|418303186099|시민로|"
                       "Simin-ro|0|7|0|4183025022100400000000001||양평군청|4183025022|양평읍|오빈리|양평읍|1|40|01|0|476-802|001"),
    };
}

// A province file: the header, then the lines, CR LF between them.
inline QString file(const QStringList &lines)
{
    return header() + QStringLiteral("\r\n") + lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

} // namespace RoadZipSample
