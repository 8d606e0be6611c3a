#pragma once
#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"

namespace cr {

// Keeps `notice` on screen, with the reason, for as long as the settings store cannot save
// the settings or the luck journal: a player who plays on would otherwise lose everything
// since the last save unawares.
class SaveNotice : public Component {
public:
    static constexpr const char* typeName = "SaveNotice";
    static void describe(Describe<SaveNotice>& d);

    static constexpr const char* lead = "Progress cannot be saved: ";
    static constexpr const char* journalLead = "The luck journal cannot be saved: ";

    Ref<Object> notice;
    Ref<Text> reason;

    void start() override;
    void update() override;

private:
    void show();
};

} // namespace cr
