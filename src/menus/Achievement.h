#pragma once
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/reflect/TypeInfo.h"
#include "platform/ui/Graphics.h"

namespace cr {

// The achievement list: one row per record, built once from the stored counters
// "achievement0", "achievement1", ... by filling the template's views and copying it.
class Achievement : public Component {
public:
    static constexpr const char* typeName = "Achievement";
    static void describe(Describe<Achievement>& d);

    struct achiev {
        static constexpr const char* typeName = "Achievement.achiev";
        static void describe(Describe<achiev>& d);
        std::string achievName;
        std::string achievDescription;
        Sprite achievImage;
        int32_t forCompleteCount = 0;
    };

    std::vector<achiev> achievement;
    Ref<Object> achievementTemplate;
    Ref<Object> achievementContent;
    Ref<Text> achievementName;
    Ref<Image> achievementImage;
    Ref<Text> achievementDescription;
    Ref<Image> achievementProgress;
    Ref<Image> achievementCompleted;
    Ref<Text> progressText;

    void start() override;
    // Rewrites the template's views from every record in turn; makes no rows.
    void SetUpdateAchievement();

private:
    void showRecord(const achiev& r);
};

} // namespace cr
