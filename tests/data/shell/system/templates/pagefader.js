var title = "Fade";
/*
<APPLETINFO>
appletname=pagefader
applettype=JAVASCRIPT
created=1
appletfilename=pagefader1.js
</APPLETINFO>
<JAVASCRIPT>
title=Fade
</JAVASCRIPT>
<HTMLGENERATOR>
</HTMLGENERATOR>
*/
