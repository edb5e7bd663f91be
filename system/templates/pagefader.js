

var velumofader = {
  duration: 1500,
  steps: 30,
  colour: 16777215,
  start: function () {
    var cover = document.createElement("div");
    var hex = ("000000" + this.colour.toString(16)).slice(-6);
    cover.style.cssText = "position:fixed;left:0;top:0;width:100%;height:100%;z-index:10000;background:#" + hex;
    document.body.appendChild(cover);
    var step = 0, steps = Math.max(1, this.steps);
    var timer = setInterval(function () {
      step++;
      cover.style.opacity = String(1 - step / steps);
      if (step >= steps) {
        clearInterval(timer);
        cover.parentNode.removeChild(cover);
      }
    }, Math.max(10, Math.round(this.duration / steps)));
  }
};
if (window.addEventListener) window.addEventListener("load", function () { velumofader.start(); });


//DO NOT MODIFY
/*
<APPLETINFO>
appletname=pagefader
applettype=JAVASCRIPT
created=0
appletfilename=pagefader1
</APPLETINFO>
<JAVASCRIPT>
duration=1500
steps=30
fadecolor=16777215
</JAVASCRIPT>
<HTMLGENERATOR>
</HTMLGENERATOR>
*/