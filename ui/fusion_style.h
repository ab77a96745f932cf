#pragma once

#include <QProxyStyle>

namespace porlak {

// Whether the style draws as Fusion does: Fusion itself, or under proxies such as a desktop's
// or porlak's own.
inline bool drawn_by_fusion(const QStyle* style)
{
    while (const auto* proxy = qobject_cast<const QProxyStyle*>(style))
        style = proxy->baseStyle();
    return style && style->inherits("QFusionStyle");
}

}  // namespace porlak
