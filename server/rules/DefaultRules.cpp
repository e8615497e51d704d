// The built-in routing lists compiled into the core.

#include <cstddef>

#include "rules/Rules.h"

namespace vesk::rules {
namespace detail {
// cn_ip.txt, embedded at build time (see EmbedText.cmake).
extern const unsigned char kCnIpText[];
extern const std::size_t kCnIpTextSize;
}  // namespace detail

namespace {

// Popular mainland-China services: search, portals and mail, shopping and cloud, video, social
// networks and communities, local services, travel, developer sites, device makers, railway.
constexpr std::string_view kDefaultCN =
    "baidu.com\n"
    "sogou.com\n"
    "so.com\n"
    "qq.com\n"
    "163.com\n"
    "126.com\n"
    "sina.com.cn\n"
    "sohu.com\n"
    "taobao.com\n"
    "tmall.com\n"
    "jd.com\n"
    "alipay.com\n"
    "aliyun.com\n"
    "alicdn.com\n"
    "pinduoduo.com\n"
    "bilibili.com\n"
    "hdslb.com\n"
    "iqiyi.com\n"
    "youku.com\n"
    "douyin.com\n"
    "kuaishou.com\n"
    "mgtv.com\n"
    "weibo.com\n"
    "zhihu.com\n"
    "douban.com\n"
    "xiaohongshu.com\n"
    "meituan.com\n"
    "dianping.com\n"
    "ele.me\n"
    "ctrip.com\n"
    "qunar.com\n"
    "csdn.net\n"
    "gitee.com\n"
    "cnblogs.com\n"
    "huawei.com\n"
    "mi.com\n"
    "xiaomi.com\n"
    "oppo.com\n"
    "vivo.com.cn\n"
    "12306.cn\n";

// Popular services outside mainland China: search, video, social networks, messaging,
// streaming, shopping.
constexpr std::string_view kDefaultINTL =
    "google.com\n"
    "youtube.com\n"
    "googlevideo.com\n"
    "ytimg.com\n"
    "facebook.com\n"
    "instagram.com\n"
    "twitter.com\n"
    "x.com\n"
    "whatsapp.com\n"
    "telegram.org\n"
    "t.me\n"
    "netflix.com\n"
    "spotify.com\n"
    "twitch.tv\n"
    "amazon.com\n"
    "ebay.com\n"
    "wikipedia.org\n"
    "reddit.com\n";

}  // namespace

std::string_view defaultCN() { return kDefaultCN; }

std::string_view defaultINTL() { return kDefaultINTL; }

std::string_view defaultCNIPs() { return {reinterpret_cast<const char*>(detail::kCnIpText), detail::kCnIpTextSize}; }

Sets Load() { return Sets{ParseSuffixes(defaultCN()), ParseSuffixes(defaultINTL())}; }

}  // namespace vesk::rules
