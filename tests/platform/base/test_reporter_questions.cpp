// The questions the reporter puts when no user interface answers them, and
// the cancellation tokens.

#include "platform/base/Cancellation.h"
#include "platform/base/Reporter.h"

#include <gtest/gtest.h>

namespace {

// The choice comes back as an empty optional, so a caller has to test it before using a value; the
// picture question has No as its refusal.
TEST(ReporterQuestions, WithoutAUserInterfaceTheAnswerIsNo)
{
    PictureQuestion q;
    q.caption = "Open contour";
    EXPECT_EQ(GetReporter().AskPictureQuestion(q), PictureAnswer::No);
    EXPECT_FALSE(GetReporter().ChooseUnresolvedGeometry(UnresolvedGeometryChoice{}, nullptr).has_value());
}

TEST(ReporterQuestions, QuestionDefaultsOfferEveryAnswer)
{
    const PictureQuestion q;
    EXPECT_TRUE(q.nextCases);
    // This preset differs from the answer given without a user interface, which is No.
    EXPECT_EQ(q.answer, PictureAnswer::YesToNext);
    EXPECT_EQ(q.previewColour, 0x0000FFu);
    EXPECT_EQ(PictureQuestion::kDialogId, 682);
    EXPECT_EQ(UnresolvedGeometryChoice::kDialogId, 681);
    EXPECT_EQ(UnresolvedGeometryChoice{}.choice, 2);
}

TEST(ReporterQuestions, TokensAreRaisedAndResetApart)
{
    // The tokens keep their state between calls, so both are reset first in case an earlier test
    // left one raised.
    EscapeToken().Reset();
    ProgressCancelToken().Reset();
    EscapeToken().Cancel();
    EXPECT_TRUE(EscapeToken().IsCancelled());
    EXPECT_FALSE(ProgressCancelToken().IsCancelled());
    EXPECT_TRUE(EscapeToken().Flag()->load());
    EscapeToken().Reset();
    EXPECT_FALSE(EscapeToken().IsCancelled());
}

}  // namespace
