#include "widgets/upper_case_text_formatter.h"

namespace qr {

QValidator::State UpperCaseTextFormatter::validate(QString& input, int& pos) const {
    QString upper = input.toUpper();
    if (upper != input) {
        // A few letters grow when upper-cased ("ß" becomes "SS"): the cursor moves with them.
        pos = int(input.left(qBound(0, pos, int(input.size()))).toUpper().size());
        input = upper;
    }
    pos = qBound(0, pos, int(input.size()));
    return Acceptable;
}

}  // namespace qr
