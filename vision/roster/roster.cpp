#include "vision/roster/roster.h"

#include "common/querystring.h"
#include "vision/core/state.h"

namespace vision {

void registerRoster() {
    ProcedureRegistry& r = state().procedures;
    auto str = [](const QVariantList& a, int i) { return a.value(i).toString(); };
    auto num = [](const QVariantList& a, int i) { return a.value(i).toInt(); };
    auto none = [](auto f) {
        return [f](const QVariantList& a) {
            f(a);
            return QString();
        };
    };
    r.add(QStringLiteral("editSchoolHTML"), [](const QVariantList&) { return editSchoolHTML(); });
    r.add(QStringLiteral("updateSchool_T"), none([](const QVariantList&) { updateSchool_T(); }));
    r.add(QStringLiteral("classMenuHTML"), none([](const QVariantList&) { classMenuHTML(); }));
    r.add(QStringLiteral("allClassHTML"), [](const QVariantList&) { return allClassHTML(); });
    r.add(QStringLiteral("addClasHTML"), [](const QVariantList&) { return addClasHTML(); });
    r.add(QStringLiteral("editClasHTML"), [num](const QVariantList& a) { return editClasHTML(num(a, 0)); });
    r.add(QStringLiteral("addOrUpdateClas"), none([str, num](const QVariantList& a) {
              addOrUpdateClas(str(a, 0), str(a, 1), str(a, 2), str(a, 3), num(a, 4), str(a, 5), num(a, 6), num(a, 7));
          }));
    r.add(QStringLiteral("deleteClass"), none([num](const QVariantList& a) { deleteClass(num(a, 0)); }));
    r.add(QStringLiteral("studentMenuHTML"), [](const QVariantList&) { return studentMenuHTML(); });
    r.add(QStringLiteral("addStudent"), [num](const QVariantList& a) { return addStudent(num(a, 0)); });
    r.add(QStringLiteral("listStudentHTML"), [num](const QVariantList& a) { return listStudentHTML(num(a, 0)); });
    r.add(QStringLiteral("editStudent"), [num](const QVariantList& a) { return editStudent(num(a, 0)); });
    r.add(QStringLiteral("deleteStudent"), none([num](const QVariantList& a) { deleteStudent(num(a, 0)); }));
    r.add(QStringLiteral("importStudentsFromExcel"),
          [str, num](const QVariantList& a) { return importStudentsFromExcel(str(a, 0), num(a, 1)); });
    r.add(QStringLiteral("exportStudentsToExcel"),
          [num](const QVariantList& a) { return exportStudentsToExcel(num(a, 0)); });
    r.add(QStringLiteral("addOrUpdateStudent"), none([](const QVariantList& a) {
              addOrUpdateStudent(a.value(0).value<common::ParamPairs>());
          }));
}

}  // namespace vision
