#pragma once
#include <QString>

#include <vector>

// Values as staff type them into the vision cells, and what the cells make
// of them for a child of 5 years.
namespace typedvalues {

// What a vision cell says of a value it does not take.
inline QString notAnAcuity(const QString& typed, int slModel) {
    return "“" + typed + "”不是一个视力值，没有填入。视力请用数字和小数点“.”填写，如" +
           (slModel == 0 ? "4.9、5.0；加的行数写在“+”后，如4.9+2。" : "0.8、1.0；加的行数写在“+”后，如0.8+2。");
}
inline QString notARefraction(const QString& typed) {
    return "“" + typed + "”不是一个屈光度，没有填入。请用数字、小数点“.”和正负号填写，如-0.75、+1.50。";
}
inline QString acuityRange(int slModel) {
    return slModel == 0 ? "视力标准为对数值时，视力在0到5.3之间。" : "视力标准为非对数值时，视力在0到2.0之间。";
}
inline QString tooLarge(const QString& typed, int slModel) {
    return "“" + typed + "”超出了视力的范围，没有填入。" + acuityRange(slModel);
}
inline QString negativeAcuity(const QString& typed, int slModel) {
    return "“" + typed + "”是负数，没有填入。" + acuityRange(slModel);
}
// What a number cell (a height, a weight, a count) says.
inline QString notANumber(const QString& typed) {
    return "“" + typed + "”不是一个数字，没有填入。请只用数字和小数点“.”。";
}
inline QString negativeNumber(const QString& typed) {
    return "“" + typed + "”是负数，没有填入。这里只能填0或更大的数。";
}

// A number of some 300 digits, and what a cell says of it.
inline const char* const kLongNumber =
    "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
    "999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999"
    "9999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999999";
inline QString tooLong(const QString& typed) { return "“" + typed + "”太长，没有填入。这里最多填50个字符。"; }

// The rows of the entry grids.
enum : int { rightAcuity = 1, rightSphere = 3 };

struct TypedValue {
    int slModel;  // the notation in force
    int row;
    const char* typed;
    const char* stored;  // and graded, when nothing is told
    const char* grade;
    QString told;
};

// Before these the graders read "4,3" as 43 and "1e3" as 1000 (视力正常),
// "12..7" as 0, and "43" or "60" typed for an acuity graded 视力正常.
inline std::vector<TypedValue> ofAFiveYearOld() {
    return {
        {0, rightAcuity, "4.3", "4.3", "视力异常", {}},
        {0, rightAcuity, "4,3", "", "", notAnAcuity("4,3", 0)},
        {0, rightAcuity, "12,7", "", "", notAnAcuity("12,7", 0)},
        // The cell shows full-width digits as ASCII while they are typed: the
        // message names what it shows.
        {0, rightAcuity, "１２．７", "", "", tooLarge("12.7", 0)},
        {0, rightAcuity, "12.7 ", "", "", tooLarge("12.7", 0)},
        {0, rightAcuity, "1e3", "", "", notAnAcuity("1e3", 0)},
        {0, rightAcuity, "-3", "", "", negativeAcuity("-3", 0)},
        {0, rightAcuity, "12..7", "", "", notAnAcuity("12..7", 0)},
        {0, rightAcuity, "43", "", "", tooLarge("43", 0)},
        {0, rightAcuity, "60", "", "", tooLarge("60", 0)},
        {0, rightAcuity, "4.9+2", "4.9+2", "视力低常", {}},
        {0, rightAcuity, "+1.50D", "", "", notAnAcuity("+1.50D", 0)},
        {0, rightAcuity, "４．３", "4.3", "视力异常", {}},
        {0, rightAcuity, "0.5", "0.5", "视力异常", {}},
        {0, rightAcuity, "92.5", "", "", tooLarge("92.5", 0)},
        {0, rightAcuity, "5.3", "5.3", "视力正常", {}},
        {0, rightAcuity, "5.4", "", "", tooLarge("5.4", 0)},
        {1, rightAcuity, "4.3", "", "", tooLarge("4.3", 1)},
        {1, rightAcuity, "4,3", "", "", notAnAcuity("4,3", 1)},
        {1, rightAcuity, "60", "", "", tooLarge("60", 1)},
        {1, rightAcuity, "4.9+2", "", "", tooLarge("4.9+2", 1)},
        {1, rightAcuity, "0.5", "0.5", "视力异常", {}},
        {1, rightAcuity, "43", "", "", tooLarge("43", 1)},
        {1, rightAcuity, "92.5", "", "", tooLarge("92.5", 1)},
        {1, rightAcuity, "5.3", "", "", tooLarge("5.3", 1)},
        {1, rightAcuity, "2.0", "2.0", "视力正常", {}},
        {1, rightAcuity, "1.0+", "1.0+", "视力正常", {}},
        {1, rightAcuity, "1.0", "1.0", "视力正常", {}},
        {0, rightSphere, "-3", "-3", "近视异常", {}},
        {0, rightSphere, "12,7", "", "", notARefraction("12,7")},
        {0, rightSphere, "１２．７", "12.7", "远视异常", {}},
        {0, rightSphere, "12.7 ", "12.7", "远视异常", {}},
        {0, rightSphere, "4,3", "", "", notARefraction("4,3")},
        {0, rightSphere, "1e3", "", "", notARefraction("1e3")},
        {0, rightSphere, "12..7", "", "", notARefraction("12..7")},
        {0, rightSphere, "43", "43", "远视异常", {}},
        {0, rightSphere, "60", "60", "远视异常", {}},
        {0, rightSphere, "4.9+2", "", "", notARefraction("4.9+2")},
        {0, rightSphere, "+1.50D", "+1.50d", "正常", {}},
        {0, rightSphere, "4.3", "4.3", "远视异常", {}},
        {1, rightSphere, "-3", "-3", "近视异常", {}},
        // One spelling is stored: the plain form of the number.
        {1, rightAcuity, ".5", "0.5", "视力异常", {}},
        {1, rightAcuity, "01.0", "1.0", "视力正常", {}},
        {0, rightAcuity, "04.3", "4.3", "视力异常", {}},
        {0, rightSphere, "5.", "5", "远视异常", {}},
        {0, rightSphere, "092.5", "92.5", "远视异常", {}},
        {0, rightSphere, "+0175.50D", "+175.50d", "远视异常", {}},
        {0, rightSphere, "-.5", "-0.5", "近视可疑", {}},
        // No longer than the local file's column holds (50 characters).
        {0, rightSphere, kLongNumber, "", "", tooLong(kLongNumber)},
        {0, rightAcuity, kLongNumber, "", "", tooLong(kLongNumber)},
    };
}

}  // namespace typedvalues
