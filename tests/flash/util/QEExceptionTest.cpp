/*
 * Checks that a QEException keeps its message key, its optional parameters and its nested
 * exception. When none are given, the parameters have no value at all rather than being an empty
 * list.
 */
#include <gtest/gtest.h>

#include "flash/util/QEException.h"

TEST(QEException, KeepsKeyParametersAndNested) {
    auto nested = std::make_exception_ptr(flash::QEException("inner"));
    flash::QEException e(nested, "outer", flash::QEException::Parameters{"a", "b"});
    EXPECT_EQ(e.getMessageKey(), "outer");
    ASSERT_TRUE(e.getParameters().has_value());
    EXPECT_EQ(e.getParameters()->size(), 2u);
    EXPECT_TRUE(e.getNestedException() != nullptr);
    EXPECT_FALSE(flash::QEException("k").getParameters().has_value());
}
