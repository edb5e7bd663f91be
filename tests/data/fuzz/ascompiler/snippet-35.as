
getURL("http://127.0.0.1:1/{page}.html", "_blank");
var where = "http://127.0.0.1:1/computed";
getURL(where, "_blank");
trace("asked");
