<script type="text/javascript" src="KinovexPlayer.js"></script>
<div id="KinovexPlayer" style="width:800px; height:600px"></div>
<script type="text/javascript">KinovexPlayer.start("KinovexPlayer", "%s", { flags: %f });</script>
