import QtQuick
import Tivolan.Design

// The "no network" picture: a Wi-Fi fan crossed out, drawn so the dialog needs no bitmap.
Canvas {
    id: canvas
    // True once the picture is on screen (tests wait for it before taking a picture).
    property bool drawn: false
    onPainted: drawn = true
    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const cx = width / 2
        const cy = height * 0.72
        ctx.lineCap = "round"
        ctx.lineWidth = width * 0.06
        ctx.strokeStyle = AppColors.labelSecondary
        for (let i = 1; i <= 3; ++i) {
            ctx.beginPath()
            ctx.arc(cx, cy, width * 0.14 * i, Math.PI * 1.25, Math.PI * 1.75)
            ctx.stroke()
        }
        ctx.beginPath()
        ctx.fillStyle = AppColors.labelSecondary
        ctx.arc(cx, cy, width * 0.045, 0, Math.PI * 2)
        ctx.fill()
        ctx.beginPath()
        ctx.strokeStyle = AppColors.error
        ctx.moveTo(width * 0.2, height * 0.2)
        ctx.lineTo(width * 0.8, height * 0.8)
        ctx.stroke()
    }
}
