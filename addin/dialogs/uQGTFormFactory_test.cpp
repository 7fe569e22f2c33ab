/*
 * Tests the form factory with a probe form that records its constructor argument, how often its
 * settings load and whether the hourglass was active while it was built.
 */
#include "dialogs/uQGTFormFactory.h"

#include "core/SingletonTestSupport.h"

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

class TFrmFactoryProbe : public TQGTForm {
public:
    explicit TFrmFactoryProbe(QWidget *owner, int given) : TQGTForm(owner), value(given)
    {
        // This is read inside the constructor, so it captures the cursor state during construction
        // and not afterwards.
        madeUnderHourglass = qgt::vcl::HourglassGuard::active();
    }
    void LoadWindowSettings() override
    {
        TQGTForm::LoadWindowSettings();
        ++loads;
    }
    int value;
    int loads = 0;
    bool madeUnderHourglass = false;
};

class FormFactory : public FreshSingletonsTest {};

TEST_F(FormFactory, createFormPassesTheArgumentsAndLoadsTheSettingsOnce)
{
    // ApplicationOwner answers nullptr, so the form is made with no parent widget.
    auto form = TQGTFormFactory::_Instance().CreateForm<TFrmFactoryProbe>(TQGTFormFactory::ApplicationOwner(), 7);
    EXPECT_EQ(form->value, 7);
    EXPECT_EQ(form->loads, 1);
    EXPECT_EQ(form->parentWidget(), nullptr);
    EXPECT_FALSE(form->madeUnderHourglass);
}

TEST_F(FormFactory, treeDialogsAreMadeUnderTheHourglassWhichComesBackEvenOnFailure)
{
    auto form = TQGTFormFactory::UnderHourglass(
        [] { return TQGTFormFactory::_Instance().CreateForm<TFrmFactoryProbe>(nullptr, 1); });
    EXPECT_TRUE(form->madeUnderHourglass);
    // The guard is released once the lambda has returned its form.
    EXPECT_FALSE(qgt::vcl::HourglassGuard::active());

    // The explicit int return type gives decltype(make()) a type even though the lambda only
    // throws; the cursor must still come back.
    EXPECT_THROW(TQGTFormFactory::UnderHourglass([]() -> int { throw std::runtime_error("no database"); }),
                 std::runtime_error);
    EXPECT_FALSE(qgt::vcl::HourglassGuard::active());
}

TEST_F(FormFactory, theFactoryIsASingleton)
{
    EXPECT_EQ(&TQGTFormFactory::_Instance(), &TQGTFormFactory::_Instance());
    // No second instance can be made: Create throws ESingletonError.
    EXPECT_THROW(TQGTFormFactory::Create(), ESingletonError);
}

} // namespace
