/*
 * Supplies the poster's geometry and texts for a language. The two lookups divide languages
 * differently: the geometry has one preset for English and one for the rest, while the texts also
 * tell simplified from traditional Chinese. Values are filled in by position, so their order must
 * follow the members in the header.
 */
#include "Sharing/PosterLayout.h"

// The blocks stack downwards: main card from 64 to 408, rebate card to 524, footer from 544 to
// 624, then 24 points to the canvas end at 648. Changing one height means moving what lies below.
const PosterLayout PosterLayout::chinese{
    648, 648, {144, 24, 92, 24}, 62, {20, 64, 340, 344}, {24, 70, 24, 24}, {40, 84, 36, 36}, {85, 85.5}, 185,
    {85, 106.5}, 200, {50, 136, 280, 46}, QRectF(68.5, 145.5, 241.67, 28), QRectF(52, 194, 276, 52.67),
    std::nullopt, {36, 270, 308, 76}, 16, 47, 18, 40, {36, 354, 308, 38}, {20, 408, 340, 116},
    {20, 544, 340, 80}, {268, 544, 80, 80}, 68};

// The main card is 16 points taller than in the other preset, which moves the rebate card from 408
// to 424.
const PosterLayout PosterLayout::english{
    667, 748, {125, 24, 130, 24}, 100, {20, 64, 340, 360}, {24, 70, 24, 24}, {40, 84, 36, 36}, {85, 86}, 202,
    {85, 107}, 202, {44, 136, 292, 36}, std::nullopt, std::nullopt, QRectF(48, 177, 284, 44),
    {36, 237, 308, 90}, 22.5, 54.5, 17, 56, {36, 334, 308, 74}, {20, 424, 340, 116},
    {20, 560, 340, 83}, {268, 563, 80, 80}, 68};

const PosterLayout& PosterLayout::forLanguage(AppLanguage language) {
  return language == AppLanguage::english ? english : chinese;
}

PosterCopy PosterCopy::forLanguage(AppLanguage language) {
  switch (language.value()) {
    case AppLanguage::simplifiedChinese:
      return {QStringLiteral("回国加速，您的使用报告："), QStringLiteral("峰值速度"), QStringLiteral("本次流量"),
              QStringLiteral("连接时长"), QStringLiteral("加速节点"), QStringLiteral("延迟"),
              QStringLiteral("好友首购立减"), QString(), QStringLiteral("邀请好友最高返佣"), QString(),
              QStringLiteral("注册立享新人优惠"), QStringLiteral("打开Tivolan，领取你的回国报告"),
              QStringLiteral("扫码下载"), QStringLiteral("Tivolan"), false};
    case AppLanguage::traditionalChinese:
      return {QStringLiteral("回國加速，您的使用報告："), QStringLiteral("峰值速度"), QStringLiteral("本次流量"),
              QStringLiteral("連線時長"), QStringLiteral("加速節點"), QStringLiteral("延遲"),
              QStringLiteral("好友首購立減"), QString(), QStringLiteral("邀請好友最高返佣"), QString(),
              QStringLiteral("註冊立享新人優惠"), QStringLiteral("打開Tivolan，領取你的回國報告"),
              QStringLiteral("掃碼下載"), QStringLiteral("Tivolan"), false};
    case AppLanguage::english:
      // English leaves the switch for the return below, as would a value matching no case.
      break;
  }
  // The line break splits the duration label in two, and U+2011 is a hyphen at which "Sign‑up"
  // cannot wrap.
  return {QStringLiteral("Home-bound Acceleration \u00B7 Your Usage Report:"), QStringLiteral("Top Speed"),
          QStringLiteral("Data Used"), QStringLiteral("Connection\nDuration"), QStringLiteral("Acceleration Node"),
          QStringLiteral("Ping"), QStringLiteral("Friends get"), QStringLiteral("off their first purchase"),
          QStringLiteral("Earn up to"), QStringLiteral("referral commission"),
          QStringLiteral("Get New User Perks Upon Sign\u2011up"),
          QStringLiteral("Open Tivolan and view your China\u2011bound report"), QStringLiteral("Scan to Download"),
          QStringLiteral("Tivolan"), true};
}
