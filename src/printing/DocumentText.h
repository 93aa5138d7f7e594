#pragma once
// A document of the print queue as lines of text, for the operator to recognise it: in the
// set-aside list and in the question about a document that may have printed.

#include <string>
#include <vector>

#include "printing/DataCheck.h"

namespace miradel {

// Which field of a sale line holds its charge.
enum class SaleCharge {
    kAmount,  // Меркурий 130Ф: price per minute, minutes.seconds, charge
    kPrice,   // Меркурий 114.1Ф: the booth's composed text, the charge as the price
};

std::vector<std::string> DocumentLines(const CheckQueue& document, SaleCharge charge);

// The number the operator knows the document by: that of its end record.
int32_t DocumentReceipt(const CheckQueue& document);

}  // namespace miradel
