#pragma once
#include "common/values.h"

#include <QString>

// The vision graders: one measured value (or the two eyes' values) to a
// grade code by the child's age in whole years; months do not count. Pure
// functions: the one outside state they read is the notation of the plain
// gradeAcuity. Each cleans a copy of its text and compares the number read
// from it against the bounds exactly as written.
namespace vision {

// Grade codes shared by the entry windows, reports and statistics.
inline constexpr int gradeNotMeasured = -1;
inline constexpr int sphereNotMeasured = -10;
// An acuity that the notation it is read in does not hold (common/acuity.h):
// no grade; its text is the mark that says why.
inline constexpr int acuityNotHeld = -2;
// The verdict of a screening (the most severe of its findings) with such an
// acuity and no abnormal finding: it cannot be told.
inline constexpr int verdictUnjudged = -2;

// Acuity of one eye: -1 not measured (also 0), 0 normal (正常), 1 low (低常), 2
// abnormal (异常), acuityNotHeld for a value the notation does not hold.
// slModel 0 reads five-point values (4.5, 5.0), any other value decimal ones
// (1.0, 1.5). 0 (and a text that is no number) is not measured. The plain
// form takes an acuity as a grid shows it: in the notation of its mark, or
// without one in the notation in force (vision/core/notation.h).
int gradeAcuity(const common::AgeArray& age, const QString& acuity, int slModel);
int gradeAcuity(const common::AgeArray& age, const QString& acuity);

// Cylinder of one eye, its sign ignored: -1 not measured, 0 normal, 1
// suspect (可疑), 2 abnormal.
int gradeCylinder(const common::AgeArray& age, const QString& cylinder);

// Sphere of one eye: -10 not measured, -2 myopia abnormal, -1 myopia
// suspect, 0 normal, 1 hyperopia suspect, 2 hyperopia abnormal.
int gradeSphere(const common::AgeArray& age, const QString& sphere);

// The absolute difference of the two eyes' spheres (cylinders): -1 when
// either is not measured, 0 normal, 1 suspect, 2 abnormal.
int gradeSphereAnisometropia(const QString& sphere1, const QString& sphere2);
int gradeAnisometropia(const QString& cylinder1, const QString& cylinder2);

// The entry grids' texts of the codes; "" for a code outside the table. An
// acuity not held reads common::acuityNotHeldMark().
QString acuityGradeText(int code);
QString cylinderGradeText(int code);
QString sphereGradeText(int code);

// The acuity as gradeAcuity reads it: "＋" taken as "+", blanks removed,
// everything from the first "+" on dropped (4.9+2 reads 4.9).
QString cleanAcuityText(const QString& acuity);
// A sphere or cylinder as the other graders read it: blanks and "+" removed,
// lower-cased, every "d" removed (+1.50D reads 1.50).
QString cleanRefractionText(const QString& value);

}  // namespace vision
